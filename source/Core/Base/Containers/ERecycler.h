#pragma once

#include "Core/Base/Containers/EProducer.h"

#include <algorithm>

// A pool with a free list: give keeps an object for the next take (last given, first taken).
// The free list lives beside the objects, so a given object keeps all its bytes (a
// polymorphic object keeps its vtable); it is not re-initialised, its next user sets it up.
template <class T>
class ERecycler : public EProducer<T> {
public:
    T* take() {
        if (free_.count() > 0)
            return free_.removeAt(free_.count() - 1);
        return this->allocate();
    }

    void give(T* object) {
        if (object)
            free_.append(object);
    }

    void releaseAll() {
        free_.clear();
        EProducer<T>::releaseAll();
    }

    int freeCount() const { return free_.count(); }

    // Made ahead: at least count objects wait on the free list, which then has room for every
    // object the pool's blocks hold, so that a busy moment in play takes and gives them all
    // without allocating.
    void reserve(int count) {
        free_.reserve(count);
        // A block's worth at a time: a content set makes a thousand particles ahead.
        while (free_.count() < count) {
            const int more = std::min(count - free_.count(), EProducer<T>::kBlockSize);
            T* run = this->allocateArray(more);
            const int first = free_.count();
            free_.addSlot(first + more - 1);
            for (int i = 0; i < more; ++i)
                free_[first + i] = run + i;
        }
        free_.reserve(this->blockCount() * EProducer<T>::kBlockSize);
    }

private:
    EArray<T*, 0> free_;
};
