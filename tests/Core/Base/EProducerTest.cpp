/*
 * Checks a pool that hands out objects from blocks of 100, a recycler with a free list on top of
 * such blocks, and a property list keyed by name address. Objects stay owned by the pool or
 * recycler, which destroys them at teardown, so callers never delete them. Tracked records each
 * destruction by address to prove that this happens once per object.
 */
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Containers/ERecycler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

TEST(EProducer, fillsTheNewestBlockAndOpensBlocksOf100) {
    EProducer<int> pool;
    int* first = pool.allocate();
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(pool.allocate(), first + i);
    EXPECT_EQ(pool.blockCount(), 1);
    int* hundredFirst = pool.allocate();
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(pool.allocate(), hundredFirst + 1); // the newest block is tried first
    EXPECT_EQ(pool.blockCount(), 2);
}

TEST(EProducer, aReserveOpensBlocksForWhatTheOpenOnesCannotHold) {
    EProducer<int> pool;
    for (int i = 0; i < 30; ++i)
        pool.allocate();
    pool.reserve(70); // the open block holds them
    EXPECT_EQ(pool.blockCount(), 1);
    // The open block has 70 places left, so the other 200 need two more blocks. The 270
    // allocations below then fill all three exactly.
    pool.reserve(270);
    EXPECT_EQ(pool.blockCount(), 3);
    for (int i = 0; i < 270; ++i)
        pool.allocate();
    EXPECT_EQ(pool.blockCount(), 3) << "the reserved room served them";
    pool.allocate();
    EXPECT_EQ(pool.blockCount(), 4);
    pool.reserve(-5);
    EXPECT_EQ(pool.blockCount(), 4);
}

TEST(EProducer, arraysOfMoreThanABlockGetARun) {
    struct Case {
        int count;
        int blocks;
        int runs;
    };
    // 100 items still fit one block, while 101 get a run of their own. A count of zero gives a
    // usable pointer too, and opens a block.
    const Case cases[] = {{100, 1, 0}, {101, 0, 1}, {1000, 0, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        EProducer<float> pool;
        float* values = pool.allocateArray(c.count);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(pool.blockCount(), c.blocks) << c.count;
        EXPECT_EQ(pool.runCount(), c.runs) << c.count;
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(values[i], 0.0f) << "plain numbers start at zero";
    }

    EProducer<int> pool;
    // The 60 leave 40 places, too few for the 50, which open a second block. The first 40 then go
    // behind the 50, and the next 40 fill the first block to its end.
    int* sixty = pool.allocateArray(60);
    int* fifty = pool.allocateArray(50); // does not fit behind the 60
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(pool.allocateArray(40), fifty + 50); // the newest block is tried first
    EXPECT_EQ(pool.allocateArray(40), sixty + 60); // then older ones
    EXPECT_EQ(pool.blockCount(), 2);
}

// The map belongs to the running test, so each test sets the pointer before an object can die and
// resets it before the map goes away. The virtual destructor also gives the object a vtable
// pointer for the recycler test to check.
struct Tracked {
    static std::map<const Tracked*, int>* destroyed;
    static int constructed;
    Tracked() { ++constructed; }
    virtual ~Tracked() { ++(*destroyed)[this]; }
    int state = 7;
};
std::map<const Tracked*, int>* Tracked::destroyed = nullptr;
int Tracked::constructed = 0;

TEST(EProducer, teardownDestroysEveryObjectOnce) {
    std::map<const Tracked*, int> destroyed;
    Tracked::destroyed = &destroyed;
    Tracked::constructed = 0;
    std::set<const Tracked*> handedOut;
    {
        EProducer<Tracked> pool;
        for (int i = 0; i < 150; ++i)
            handedOut.insert(pool.allocate());
        handedOut.insert(pool.allocateArray(120));
        EXPECT_EQ(Tracked::constructed, 150 + 120); // only what was handed out, not whole blocks
        pool.releaseAll();
        EXPECT_EQ(destroyed.size(), 270u);
        EXPECT_EQ(pool.blockCount(), 0);
        // Released addresses may be handed out again, so old entries would make a single
        // destruction look like a second one.
        destroyed.clear();
        // Still usable after a release; the destructor frees the rest.
        pool.allocate();
        pool.allocateArray(101);
    }
    // One single object and a run of 101 make 102.
    EXPECT_EQ(destroyed.size(), 102u);
    for (const auto& [object, times] : destroyed)
        EXPECT_EQ(times, 1);
    Tracked::destroyed = nullptr;
}

TEST(ERecycler, givesBackLastInFirstOutAndKeepsObjectsIntact) {
    std::map<const Tracked*, int> destroyed;
    Tracked::destroyed = &destroyed;
    {
        ERecycler<Tracked> recycler;
        Tracked* x = recycler.take();
        Tracked* y = recycler.take();
        x->state = 1;
        y->state = 2;
        recycler.give(x);
        recycler.give(y);
        recycler.give(nullptr);
        // y was given back last, so it comes out first.
        EXPECT_EQ(recycler.take(), y);
        Tracked* again = recycler.take();
        EXPECT_EQ(again, x);
        EXPECT_EQ(again->state, 1); // neither destroyed nor reset
        EXPECT_EQ(typeid(*again), typeid(Tracked)); // its first word (the vtable) is intact
        // The free list is empty again, so this take makes a third object.
        EXPECT_NE(recycler.take(), x);
    }
    // All three are out with callers when the recycler dies, and it destroys them all the same.
    EXPECT_EQ(destroyed.size(), 3u);
    Tracked::destroyed = nullptr;
}

// A reserve tops the free list up to its count, never past it, and the objects it made serve
// the takes that follow without opening a block.
TEST(ERecycler, aReserveMakesObjectsAheadUpToItsCount) {
    std::map<const Tracked*, int> destroyed;
    Tracked::destroyed = &destroyed;
    {
        ERecycler<Tracked> recycler;
        Tracked* held = recycler.take();
        recycler.reserve(150);
        EXPECT_EQ(recycler.freeCount(), 150);
        // The held object and the 150 reserved ones make 151, which takes two blocks of 100.
        EXPECT_EQ(recycler.blockCount(), 2);
        recycler.reserve(10);
        EXPECT_EQ(recycler.freeCount(), 150);
        std::vector<Tracked*> taken;
        for (int i = 0; i < 150; ++i)
            taken.push_back(recycler.take());
        EXPECT_EQ(recycler.blockCount(), 2);
        // An object still in use must not turn up among the reserved ones.
        EXPECT_EQ(std::find(taken.begin(), taken.end(), held), taken.end());
        for (Tracked* object : taken)
            recycler.give(object);
        EXPECT_EQ(recycler.freeCount(), 150);
    }
    EXPECT_EQ(destroyed.size(), 151u);
    Tracked::destroyed = nullptr;
}

// Names are compared by pointer, so an equal text at another address gets its own entry.
TEST(EPropertiesArray, findsByAddressAndCreatesOnlyWhenAsked) {
    static const char speed[] = "speed";
    std::string other = "speed";
    EPropertiesArray properties;
    EXPECT_EQ(properties.findOrCreate(speed, false), nullptr);
    EXPECT_EQ(properties.count(), 0);

    ENamedValue* created = properties.findOrCreate(speed, true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name, speed);
    EXPECT_EQ(created->value.kind(), vtNone);
    EXPECT_EQ(created->value.payloadBits(), 0u);
    created->value.setNumber(3);
    // Finding the entry again must return the same object, so that its value is kept.
    EXPECT_EQ(properties.findOrCreate(speed, true), created);
    EXPECT_NE(properties.findOrCreate(other.c_str(), true), created);
    EXPECT_EQ(properties.count(), 2);
    // Adding a second entry neither moved nor replaced the first.
    EXPECT_EQ(properties.at(0), created);
}

} // namespace
