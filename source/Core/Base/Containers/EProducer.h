#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EKeptStorage.h"

#include <cstddef>
#include <new>

// One block of a pool: room for kSize objects, each constructed (value-initialised, so plain
// numbers are zero) when it is handed out, from the front; the block destroys the ones it
// handed out. A scene of ten elements builds ten, not a block of a hundred (~180 KB).
template <class T>
struct EProducerBuffer {
    static constexpr int kSize = 100;
    // Not defaulted: `new EProducerBuffer()` would zero the whole storage first.
    EProducerBuffer() {}
    ~EProducerBuffer() {
        for (int i = used; i-- > 0;)
            objects()[i].~T();
    }
    EProducerBuffer(const EProducerBuffer&) = delete;
    EProducerBuffer& operator=(const EProducerBuffer&) = delete;

    T* objects() { return std::launder(reinterpret_cast<T*>(storage)); }
    // count objects made behind the used ones; the caller checked that they fit.
    T* take(int count) {
        T* first = reinterpret_cast<T*>(storage) + used;
        for (int i = 0; i < count; ++i)
            ::new (static_cast<void*>(first + i)) T();
        used += count;
        return std::launder(first);
    }

    alignas(T) unsigned char storage[sizeof(T) * kSize];
    int used = 0;

    // A scene's blocks die with it and the next scene's take their memory again: a large block
    // from the heap is mapped afresh each time, and the sanitizer build fills it as well.
    static void* operator new(std::size_t size) { return EKeptStorage::take(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { EKeptStorage::give(memory, size); }
};

// A block pool: objects never move and live until releaseAll or the pool's end, when every
// object of every block is destroyed at once. There is no way to give one object back.
template <class T>
class EProducer {
public:
    static constexpr int kBlockSize = EProducerBuffer<T>::kSize;

    EProducer() {
        blocks_.setGrowStep(1);
        runs_.setGrowStep(1);
    }
    EProducer(const EProducer&) = delete;
    EProducer& operator=(const EProducer&) = delete;
    virtual ~EProducer() { releaseAll(); }

    virtual void setGrowStep(int step) { blocks_.setGrowStep(step); }

    T* allocate() { return allocateArray(1); }

    // count adjacent objects; more than a block holds get an array of their own.
    T* allocateArray(int count) {
        if (count < 1)
            count = 1;
        if (count > kBlockSize) {
            T* run = new T[count]();
            runs_.append(run);
            runCounts_.append(count);
            return run;
        }
        for (int i = blocks_.count() - 1; i >= 0; --i) {
            EProducerBuffer<T>* block = blocks_[i];
            if (block->used + count <= kBlockSize)
                return block->take(count);
        }
        auto* block = new EProducerBuffer<T>();
        blocks_.append(block);
        return block->take(count);
    }

    // Blocks made ahead, so that count more single objects come without a new block: a board
    // built for play makes the room its first move takes.
    void reserve(int count) {
        for (int i = 0; i < blocks_.count(); ++i)
            count -= kBlockSize - blocks_[i]->used;
        const int more = count > 0 ? (count + kBlockSize - 1) / kBlockSize : 0;
        blocks_.reserve(blocks_.count() + more);
        for (int i = 0; i < more; ++i)
            blocks_.append(new EProducerBuffer<T>());
    }

    void releaseAll() {
        blocks_.deleteAll();
        runs_.deleteAll();
        runCounts_.clear();
    }

    // Every object handed out so far, in no promised order.
    template <class Visit>
    void forEach(Visit visit) {
        for (EProducerBuffer<T>* block : blocks_)
            for (int i = 0; i < block->used; ++i)
                visit(block->objects()[i]);
        for (int r = 0; r < runs_.count(); ++r)
            for (int i = 0; i < runCounts_[r]; ++i)
                visit(runs_[r][i]);
    }
    // object is one this pool handed out.
    bool owns(const T* object) const {
        for (int i = 0; i < blocks_.count(); ++i)
            if (object >= blocks_[i]->objects() && object < blocks_[i]->objects() + blocks_[i]->used)
                return true;
        for (int r = 0; r < runs_.count(); ++r)
            if (object >= runs_[r] && object < runs_[r] + runCounts_[r])
                return true;
        return false;
    }

    int blockCount() const { return blocks_.count(); }
    int runCount() const { return runs_.count(); }

private:
    EArray<EProducerBuffer<T>*, 0> blocks_;
    EArray<T*, 1> runs_;
    EArray<int, 0> runCounts_; // the length of each run
};
