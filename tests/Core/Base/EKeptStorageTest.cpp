#include "Core/Base/Containers/EKeptStorage.h"

#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <cstring>
#include <vector>

namespace {

// Takes blocks of size, giving each back, until block comes back; returns the number of takes
// (0: it never did). The sanitizer build hands a given block out only behind later ones.
size_t takesUntil(void* block, size_t size) {
    for (size_t takes = 1; takes <= 4 * EKeptStorage::heldBack() + 100; ++takes) {
        void* taken = EKeptStorage::take(size);
        if (taken == block)
            return takes;
        EKeptStorage::give(taken, size);
    }
    return 0;
}

// A given block serves a later take of any size that rounds to the same block (the next one,
// unless blocks are held back), and holds the larger of them whole.
TEST(EKeptStorage, aGivenBlockServesALaterTakeOfItsRoundedSize) {
    struct Case {
        size_t first, second;
    };
    const Case cases[] = {{24, 32}, {1, 16}, {600, 1024}, {3000, 4096}, {40000, 65536}, {180000, 262144}};
    for (const Case& c : cases) {
        void* first = EKeptStorage::take(c.first);
        EKeptStorage::give(first, c.first);
        const size_t takes = takesUntil(first, c.second);
        ASSERT_NE(takes, 0u) << c.first << " then " << c.second;
        if (EKeptStorage::heldBack() == 0)
            EXPECT_EQ(takes, 1u) << c.first << " then " << c.second;
        else
            EXPECT_GT(takes, EKeptStorage::heldBack()) << c.first << " then " << c.second;
        std::memset(first, 0x5a, c.second);
        EKeptStorage::give(first, c.second);
    }
}

TEST(EKeptStorage, sizesOfOtherBlocksAndHeldBlocksAreNotShared) {
    void* small = EKeptStorage::take(32);
    EKeptStorage::give(small, 32);
    void* larger = EKeptStorage::take(48);
    EXPECT_NE(larger, small);
    ASSERT_NE(takesUntil(small, 32), 0u);
    void* another = EKeptStorage::take(32);
    EXPECT_NE(another, small);
    for (auto [block, size] : {std::pair{larger, 48}, {small, 32}, {another, 32}})
        EKeptStorage::give(block, size_t(size));
    // Past 1 MB the heap serves each take.
    void* huge = EKeptStorage::take(2000000);
    std::memset(huge, 0, 2000000);
    EKeptStorage::give(huge, 2000000);
    EKeptStorage::give(nullptr, 32);
}

TEST(EKeptStorage, aVectorOverTheAllocatorGrowsIntoKeptBlocks) {
    const int* storage = nullptr;
    {
        std::vector<int, EKeptAllocator<int>> numbers(100, 7);
        storage = numbers.data();
    }
    ASSERT_NE(takesUntil(const_cast<int*>(storage), 100 * sizeof(int)), 0u);
    EKeptStorage::give(const_cast<int*>(storage), 100 * sizeof(int));
    std::vector<int, EKeptAllocator<int>> again(100);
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
        std::memset(block, 0x5a, kSize);
    }
    EXPECT_EQ(EKeptStorage::keptCount(kSize), 0);
    EKeptStorage::reserve(kSize, 1);
    EXPECT_EQ(EKeptStorage::keptCount(kSize), 1);
    for (void* block : taken)
        EKeptStorage::give(block, kSize);
    EXPECT_EQ(EKeptStorage::keptCount(kSize), 4);
    EKeptStorage::reserve(2000000, 2);
    EXPECT_EQ(EKeptStorage::keptCount(2000000), 0);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HO_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HO_TEST_ASAN 1
#endif

// A kept block faults while it waits, and so does the rounding past the size asked for.
TEST(EKeptStorage, keptMemoryIsPoisonedUnderAddressSanitizer) {
#ifdef HO_TEST_ASAN
    auto* block = static_cast<char*>(EKeptStorage::take(200000));
    EXPECT_FALSE(__asan_region_is_poisoned(block, 200000));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 200000));
    EKeptStorage::give(block, 200000);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 199999));
    ASSERT_NE(takesUntil(block, 150000), 0u);
    EXPECT_FALSE(__asan_region_is_poisoned(block, 150000));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 150000));
    EKeptStorage::give(block, 150000);
#else
    GTEST_SKIP() << "AddressSanitizer only";
#endif
}

} // namespace
