#pragma once

#include "Core/Base/EProducer.h"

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

private:
    EArray<T*, 0> free_;
};
