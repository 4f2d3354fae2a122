#include "Core/Base/EKeptStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A given block serves the next take of any size that rounds to the same block, and holds the
// larger of them whole (the sanitizer build sees a short block).
TEST(EKeptStorage, aGivenBlockServesTheNextTakeOfItsRoundedSize) {
    struct Case {
        size_t first, second;
    };
    const Case cases[] = {{24, 32}, {1, 16}, {600, 1024}, {3000, 4096}, {40000, 65536}};
    for (const Case& c : cases) {
        void* first = EKeptStorage::take(c.first);
        EKeptStorage::give(first, c.first);
        void* second = EKeptStorage::take(c.second);
        EXPECT_EQ(second, first) << c.first << " then " << c.second;
        std::memset(second, 0x5a, c.second);
        EKeptStorage::give(second, c.second);
    }
}

TEST(EKeptStorage, sizesOfOtherBlocksAndHeldBlocksAreNotShared) {
    void* small = EKeptStorage::take(32);
    EKeptStorage::give(small, 32);
    void* larger = EKeptStorage::take(48);
    EXPECT_NE(larger, small);
    void* again = EKeptStorage::take(32);
    void* another = EKeptStorage::take(32);
    EXPECT_EQ(again, small);
    EXPECT_NE(another, again);
    for (auto [block, size] : {std::pair{larger, 48}, {again, 32}, {another, 32}})
        EKeptStorage::give(block, size_t(size));
    // Past 64 KB the heap serves each take.
    void* huge = EKeptStorage::take(100000);
    std::memset(huge, 0, 100000);
    EKeptStorage::give(huge, 100000);
    EKeptStorage::give(nullptr, 32);
}

TEST(EKeptStorage, aVectorOverTheAllocatorGrowsIntoKeptBlocks) {
    const int* storage = nullptr;
    {
        std::vector<int, EKeptAllocator<int>> numbers(100, 7);
        storage = numbers.data();
    }
    std::vector<int, EKeptAllocator<int>> again(100);
    EXPECT_EQ(again.data(), storage);
    again.resize(5000, 3);
    EXPECT_EQ(again[4999], 3);
}

// A reserve tops the free list up to the count and never past it; the reserved blocks then serve
// takes of the size without the heap.
TEST(EKeptStorage, aReserveTopsTheFreeListUpToItsCount) {
    constexpr size_t kSize = 2000; // its own list: the other tests take no 2 KB blocks
    EKeptStorage::reserve(kSize, 3);
    EXPECT_EQ(EKeptStorage::keptCount(kSize), 3);
    EKeptStorage::reserve(kSize, 2);
    EXPECT_EQ(EKeptStorage::keptCount(kSize), 3);
    void* taken[3];
    for (void*& block : taken) {
        block = EKeptStorage::take(kSize);
        std::memset(block, 0x5a, 2048);
    }
    EXPECT_EQ(EKeptStorage::keptCount(kSize), 0);
    EKeptStorage::reserve(kSize, 1);
    EXPECT_EQ(EKeptStorage::keptCount(kSize), 1);
    for (void* block : taken)
        EKeptStorage::give(block, kSize);
    EXPECT_EQ(EKeptStorage::keptCount(kSize), 4);
    EKeptStorage::reserve(100000, 2);
    EXPECT_EQ(EKeptStorage::keptCount(100000), 0);
}

} // namespace
