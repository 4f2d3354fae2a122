#include "Core/Base/Containers/EKeptStorage.h"

#include <sanitizer/asan_interface.h>

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HO_KEPT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HO_KEPT_SANITIZED 1
#endif
#endif

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kSmallest = 512; // the largest size kept in steps
constexpr std::size_t kStepSizes = kSmallest / kStep;
constexpr std::size_t kLargest = 1024 * 1024;
constexpr std::size_t kSizes = kStepSizes + 11; // 1 KB ... 1 MB

#ifdef HO_KEPT_SANITIZED
// A given block waits behind this many later ones of its size, poisoned, so that a pointer kept
// past its object's end (into a scene that was deleted, say) still faults for a while.
constexpr std::size_t kHeldBack = 8;
#else
constexpr std::size_t kHeldBack = 0;
#endif

// Blocks of one size: the warmest is taken next, or the oldest when blocks are held back. The
// list is kept apart from the blocks: the sanitizer build keeps them poisoned, and its leak
// checker follows no pointer stored in poisoned memory.
struct FreeList {
    std::vector<void*> blocks;
    std::size_t first = 0; // blocks before it were taken already (oldest-first order only)

    std::size_t count() const { return blocks.size() - first; }

    void* remove() {
        if (kHeldBack == 0) {
            void* block = blocks.back();
            blocks.pop_back();
            return block;
        }
        void* block = blocks[first++];
        if (first * 2 >= blocks.size()) {
            blocks.erase(blocks.begin(), blocks.begin() + std::ptrdiff_t(first));
            first = 0;
        }
        return block;
    }
};

struct Kept {
    std::mutex lock;
    FreeList free[kSizes + 1];
};

// Never destroyed: objects that outlive the program's other statics still give blocks back.
Kept& kept() {
    static Kept* storage = new Kept;
    return *storage;
}

// The size's list (0: not kept) and the size its blocks have.
std::size_t sizeIndex(std::size_t size, std::size_t& blockSize) {
    if (size == 0)
        size = 1;
    if (size <= kSmallest) {
        const std::size_t index = (size + kStep - 1) / kStep;
        blockSize = index * kStep;
        return index;
    }
    if (size > kLargest)
        return 0;
    std::size_t index = kStepSizes + 1;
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
    void* block = nullptr;
    {
        Kept& storage = kept();
        std::lock_guard guard(storage.lock);
        FreeList& list = storage.free[index];
        if (list.count() > kHeldBack)
            block = list.remove();
    }
    if (block)
        ASAN_UNPOISON_MEMORY_REGION(block, size);
    else
        block = ::operator new(blockSize);
    // The rounding is not the caller's: touching it is an overflow.
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + size, blockSize - size);
    return block;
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
    ASAN_POISON_MEMORY_REGION(memory, blockSize);
    Kept& storage = kept();
    std::lock_guard guard(storage.lock);
    try {
        storage.free[index].blocks.push_back(memory);
    } catch (...) {
        ::operator delete(memory); // no room to list it: the heap takes it back
    }
}

std::size_t EKeptStorage::heldBack() {
    return kHeldBack;
}

namespace {

// Blocks on the list of the size's index, held back ones too.
std::size_t listed(std::size_t index) {
    Kept& storage = kept();
    std::lock_guard guard(storage.lock);
    return storage.free[index].count();
}

} // namespace

int EKeptStorage::keptCount(std::size_t size) {
    std::size_t blockSize = 0;
    const std::size_t index = sizeIndex(size, blockSize);
    const std::size_t count = index == 0 ? 0 : listed(index);
    return count > kHeldBack ? int(count - kHeldBack) : 0;
}

void EKeptStorage::reserve(std::size_t size, int count) {
    std::size_t blockSize = 0;
    const std::size_t index = sizeIndex(size, blockSize);
    if (index == 0 || count <= 0)
        return;
    for (std::size_t have = listed(index); have < std::size_t(count) + kHeldBack; ++have)
        give(::operator new(blockSize), blockSize);
}
