#pragma once

#include "Core/Base/EArray.h"
#include "Core/Base/EKeptStorage.h"

#include <cstddef>

// One block of a pool: its objects are all constructed (value-initialised, so plain numbers
// are zero) when the block is made, and handed out from the front.
template <class T>
struct EProducerBuffer {
    static constexpr int kSize = 100;
    // Not defaulted: with an implicit constructor, `new EProducerBuffer()` zeroes the whole
    // block before every object's own constructor runs over it again (scene elements: ~180 KB).
    EProducerBuffer() {}
    T objects[kSize]{};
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
            return run;
        }
        for (int i = blocks_.count() - 1; i >= 0; --i) {
            EProducerBuffer<T>* block = blocks_[i];
            if (block->used + count <= kBlockSize)
                return take(block, count);
        }
        auto* block = new EProducerBuffer<T>();
        blocks_.append(block);
        return take(block, count);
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
    }

    int blockCount() const { return blocks_.count(); }
    int runCount() const { return runs_.count(); }

private:
    static T* take(EProducerBuffer<T>* block, int count) {
        T* first = &block->objects[block->used];
        block->used += count;
        return first;
    }

    EArray<EProducerBuffer<T>*, 0> blocks_;
    EArray<T*, 1> runs_;
};
