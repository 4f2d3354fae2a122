#pragma once

#include "Core/Base/Containers/EMovesOnChange.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>

// The engine's growable array. It never owns what its pointer items point at: only deleteAll
// releases them (n = 0: delete, n = 1: delete[]). The storage only grows, in whole grow steps
// (one step, or as many as half the capacity once that is more); slots made by growth are zero
// (value-initialised), slots left behind by a removal keep their old item. Under the address
// sanitizer the storage also moves at each insertion and removal (EMovesOnChange.h).
template <class T, int n = 0>
class EArray {
public:
    static constexpr int kDefaultGrowStep = 10;

    EArray() = default;
    EArray(const EArray& other) { copyFrom(other); }
    EArray& operator=(const EArray& other) {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    EArray(EArray&& other) noexcept { takeFrom(other); }
    EArray& operator=(EArray&& other) noexcept {
        if (this != &other) {
            clear();
            takeFrom(other);
        }
        return *this;
    }
    virtual ~EArray() { clear(); }

    // A step below 1 is taken as 1: growth must always make room.
    virtual void setGrowStep(int step) { growStep_ = step < 1 ? 1 : step; }

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    int growStep() const { return growStep_; }
    bool isEmpty() const { return count_ == 0; }
    // Room for count items (in whole grow steps) before they come.
    void reserve(int count) {
        if (count > capacity_)
            grow(count - 1);
#ifdef HO_MOVES_ON_CHANGE
        kept_ = count > kept_ ? count : kept_;
#endif
    }

    T& operator[](int index) {
        assert(index >= 0 && index < capacity_);
        return items_[index];
    }
    const T& operator[](int index) const {
        assert(index >= 0 && index < capacity_);
        return items_[index];
    }
    // The item at index, or a zero item when index is outside 0..count-1.
    T get(int index) const { return index >= 0 && index < count_ ? items_[index] : T{}; }

    T* begin() { return items_.get(); }
    T* end() { return items_.get() + count_; }
    const T* begin() const { return items_.get(); }
    const T* end() const { return items_.get() + count_; }

    // Opens a slot at index (later items move up); the caller stores the item there.
    // A negative index changes nothing.
    void insert(int index) {
        if (index < 0)
            return;
        int oldCount = count_;
        addSlot(index);
        if (index < oldCount)
            std::move_backward(items_.get() + index, items_.get() + oldCount, items_.get() + oldCount + 1);
    }

    // Makes the slot at index exist without moving any item.
    void addSlot(int index) {
        if (index < 0)
            return;
        if (index >= capacity_ || count_ >= capacity_)
            grow(index);
        else
            moveOnChange();
        ++count_;
        if (index >= count_)
            count_ = index + 1;
    }

    T& append(const T& item) {
        int index = count_;
        addSlot(index);
        items_[index] = item;
        return items_[index];
    }

    // The index of the first slot holding item; otherwise appends it (and the result means nothing).
    int addUnique(const T& item) {
        for (int i = 0; i < count_; ++i)
            if (items_[i] == item)
                return i;
        append(item);
        return count_ - 1;
    }

    // Stores item at index, first opening the slot when index >= count. A negative index is refused.
    void setAt(int index, const T& item) {
        if (index < 0)
            return;
        if (index >= count_)
            insert(index);
        items_[index] = item;
    }

    int indexOf(const T& item) const {
        for (int i = 0; i < count_; ++i)
            if (items_[i] == item)
                return i;
        return -1;
    }

    // Removes the first slot equal to item, moving the last item into its place.
    T remove(const T& item) {
        int index = indexOf(item);
        if (index < 0)
            return T{};
        T found = items_[index];
        --count_;
        if (index != count_)
            items_[index] = items_[count_];
        moveOnChange();
        return found;
    }

    // Removes the first slot equal to item, keeping the order of the others.
    T removeOrdered(const T& item) { return removeAt(indexOf(item)); }

    T removeAt(int index) {
        if (index < 0 || index >= count_)
            return T{};
        T found = items_[index];
        --count_;
        std::move(items_.get() + index + 1, items_.get() + count_ + 1, items_.get() + index);
        moveOnChange();
        return found;
    }

    // Keeps the first count slots as they are and drops the rest (a compaction's end).
    void truncate(int count) {
        if (count < 0 || count >= count_)
            return;
        count_ = count;
        moveOnChange();
    }

    // Frees the storage without touching the items.
    void clear() {
        items_.reset();
        count_ = 0;
        capacity_ = 0;
#ifdef HO_MOVES_ON_CHANGE
        kept_ = 0;
#endif
    }

    // Releases every non-null item, then frees the storage.
    void deleteAll()
        requires std::is_pointer_v<T>
    {
        for (int i = 0; i < count_; ++i) {
            if constexpr (n == 1)
                delete[] items_[i];
            else
                delete items_[i];
            items_[i] = nullptr;
        }
        clear();
    }

private:
    // The same items in new storage of the same capacity; only under the sanitizer, within
    // kMovesOnChangeUpTo and past the room reserve kept.
    void moveOnChange() {
#ifdef HO_MOVES_ON_CHANGE
        if (capacity_ == 0 || size_t(capacity_) > kMovesOnChangeUpTo || count_ < kept_)
            return;
        std::unique_ptr<T[]> storage(new T[capacity_]());
        std::move(items_.get(), items_.get() + capacity_, storage.get());
        items_ = std::move(storage);
#endif
    }

    void grow(int index) {
        // A long array adds half its capacity (still in whole steps), so appending one item at a
        // time copies each item a bounded number of times instead of once per step. 64-bit so
        // that an absurd index fails to allocate instead of overflowing.
        const int64_t half = (int64_t(capacity_) / 2 + growStep_ - 1) / growStep_ * growStep_;
        int64_t wanted = int64_t(capacity_) + std::max<int64_t>(growStep_, half);
        if (wanted <= index)
            wanted += (int64_t(index) - wanted) / growStep_ * growStep_ + growStep_;
        int newCapacity = int(std::min<int64_t>(wanted, INT32_MAX));
        std::unique_ptr<T[]> storage(new T[newCapacity]());
        std::move(items_.get(), items_.get() + capacity_, storage.get());
        items_ = std::move(storage);
        capacity_ = newCapacity;
    }

    void copyFrom(const EArray& other) {
        growStep_ = other.growStep_;
        if (other.capacity_ > 0) {
            items_.reset(new T[other.capacity_]());
            std::copy(other.items_.get(), other.items_.get() + other.capacity_, items_.get());
        }
        count_ = other.count_;
        capacity_ = other.capacity_;
#ifdef HO_MOVES_ON_CHANGE
        kept_ = other.kept_;
#endif
    }

    void takeFrom(EArray& other) {
        items_ = std::move(other.items_);
        count_ = other.count_;
        capacity_ = other.capacity_;
        growStep_ = other.growStep_;
        other.count_ = 0;
        other.capacity_ = 0;
#ifdef HO_MOVES_ON_CHANGE
        kept_ = other.kept_;
        other.kept_ = 0;
#endif
    }

    int count_ = 0;
    int growStep_ = kDefaultGrowStep;
    int capacity_ = 0;
#ifdef HO_MOVES_ON_CHANGE
    int kept_ = 0; // room reserve asked for: it does not move on change
#endif
    std::unique_ptr<T[]> items_;
};
