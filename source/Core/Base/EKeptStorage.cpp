/*
 * Recycles raw memory through one process-wide set of free lists, one list per block size. take
 * pops the newest block of the matching list or goes to the heap; give pushes the block back, so
 * the size passed to give must fall in the same size class as the one passed to take. One mutex
 * guards every list.
 */
#include "Core/Base/EKeptStorage.h"

#include <mutex>
#include <new>

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kSmallest = 512; // the largest size kept in steps
constexpr std::size_t kStepSizes = kSmallest / kStep;
constexpr std::size_t kLargest = 64 * 1024;
constexpr std::size_t kSizes = kStepSizes + 8; // 1 KB ... 64 KB

struct FreeBlock {
    FreeBlock* next;
};

struct Kept {
    std::mutex lock;
    // Slot 0 stays empty, since index 0 means the size goes straight to the heap.
    FreeBlock* free[kSizes + 1] = {};
};

Kept& kept() {
    static Kept storage;
    return storage;
}

// The size's list (0: not kept) and the size its blocks have.
std::size_t sizeIndex(std::size_t size, std::size_t& blockSize) {
    if (size == 0)
        size = 1;
    if (size <= kSmallest) {
        // Rounds up: 100 bytes give index 7 and blocks of 112.
        const std::size_t index = (size + kStep - 1) / kStep;
        blockSize = index * kStep;
        return index;
    }
    if (size > kLargest)
        return 0;
    std::size_t index = kStepSizes + 1;
    // Doubles from 1024: 3000 bytes end at index 35 with blocks of 4096.
    for (blockSize = kSmallest * 2; blockSize < size; blockSize *= 2)
        ++index;
    return index;
}

} // namespace

void* EKeptStorage::take(std::size_t size) {
    std::size_t blockSize = 0;
    const std::size_t index = sizeIndex(size, blockSize);
    if (index == 0)
        return ::operator new(size);
    {
        Kept& storage = kept();
        std::lock_guard guard(storage.lock);
        if (FreeBlock* block = storage.free[index]) {
            storage.free[index] = block->next;
            block->~FreeBlock();
            return block;
        }
    }
    // Allocates the rounded size, so the block can later serve any request of its class.
    return ::operator new(blockSize);
}

void EKeptStorage::give(void* memory, std::size_t size) noexcept {
    if (!memory)
        return;
    std::size_t blockSize = 0;
    const std::size_t index = sizeIndex(size, blockSize);
    if (index == 0) {
        ::operator delete(memory);
        return;
    }
    Kept& storage = kept();
    std::lock_guard guard(storage.lock);
    // The link is written into the block itself, overwriting its first bytes.
    storage.free[index] = new (memory) FreeBlock{storage.free[index]};
}

int EKeptStorage::keptCount(std::size_t size) {
    std::size_t blockSize = 0;
    const std::size_t index = sizeIndex(size, blockSize);
    if (index == 0)
        return 0;
    Kept& storage = kept();
    std::lock_guard guard(storage.lock);
    int count = 0;
    for (FreeBlock* block = storage.free[index]; block; block = block->next)
        ++count;
    return count;
}

void EKeptStorage::reserve(std::size_t size, int count) {
    std::size_t blockSize = 0;
    const std::size_t index = sizeIndex(size, blockSize);
    if (index == 0)
        return;
    // keptCount and give each take the lock themselves, so it must not be held here.
    for (int missing = count - keptCount(size); missing > 0; --missing)
        give(::operator new(blockSize), blockSize);
}
