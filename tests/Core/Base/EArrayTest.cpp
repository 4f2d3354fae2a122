/*
 * Exercises four containers: a growable array, a named array searched by address, a tree that owns
 * its nodes but not their values, and an intrusive list. Each array case starts from filled,
 * applies one change and compares the result through contents, so an expected list covers the
 * counted items and not the spare slots behind them. Most of the array tests store addresses of
 * one static int array, which makes identity the thing compared. Two tests run only where
 * kMovesOnChange is set, and check that a change really relocates the storage.
 */
#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EIntrusiveList.h"
#include "Core/Base/Containers/ENamedArray.h"
#include "Core/Base/Containers/ETree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using IntArray = EArray<int*, 0>;

// Only the addresses of these ints are used, as distinct pointer values. They are static, so
// deleteAll must not be called on an array that holds them.
int items[20];

std::vector<int*> contents(const IntArray& array) { return std::vector<int*>(array.begin(), array.end()); }

// The count may not exceed 20, the size of items. With the default step of 10, filled(3) has seven
// spare slots and filled(10) is exactly full.
IntArray filled(int count) {
    IntArray array;
    for (int i = 0; i < count; ++i)
        array.append(&items[i]);
    return array;
}

TEST(EArray, growsInWholeStepsAndZeroesNewSlots) {
    struct Case {
        int existing;
        int index;
        int capacity;
        int count;
    };
    const Case cases[] = {
        {0, 5, 10, 6},    // past the end of an empty array
        {0, 25, 30, 26},  // several steps at once
        {0, 9, 10, 10},   // last slot of the first step
        {0, 10, 20, 11},  // first slot of the second step
        {10, 2, 20, 11},  // a full array grows by one step
        {10, -1, 10, 10}, // negative: nothing happens
    };
    for (const Case& c : cases) {
        IntArray array = filled(c.existing);
        // An insert opens a slot and leaves filling it to the caller; an index past the end also
        // raises the count to index + 1.
        array.insert(c.index);
        EXPECT_EQ(array.capacity(), c.capacity) << c.existing << " at " << c.index;
        EXPECT_EQ(array.count(), c.count) << c.existing << " at " << c.index;
        // Slots beyond the moved items are zero, gaps before an index past the end too.
        int firstZero = c.index < c.existing ? array.count() : c.existing;
        // For {0, 5} this checks slots 0 to 4 and 6 to 9. For {10, 2} the moved items end at slot
        // 10, so it checks 11 to 19. The opened slot is skipped because its content is the
        // caller's business.
        for (int i = firstZero; i < array.capacity(); ++i) {
            if (i == c.index)
                continue;
            EXPECT_EQ(array[i], nullptr) << "slot " << i;
        }
    }

    // A long array adds half its capacity, in whole steps: 30 + 15, not 30 + 3.
    IntArray steps;
    steps.setGrowStep(3);
    // Index 29 needs 30 slots, already a multiple of 3, and leaves the array full, so the append
    // below has to grow it.
    steps.addSlot(29);
    ASSERT_EQ(steps.capacity(), 30);
    steps.append(&items[0]);
    EXPECT_EQ(steps.capacity(), 45);
    // So 100,000 appends one at a time grow the storage a few dozen times, not 100,000.
    IntArray pool;
    // At a step of 1 only the half-capacity rule keeps the growths few: multiplying by 1.5 reaches
    // 100,000 in about 28 growths, plus some small ones at the start, which stays under 50.
    pool.setGrowStep(1);
    int growths = 0;
    for (int i = 0; i < 100000; ++i) {
        const int before = pool.capacity();
        pool.append(&items[i % 20]);
        growths += pool.capacity() != before;
    }
    EXPECT_LT(growths, 50);
}

TEST(EArray, insertMovesLaterItemsUp) {
    IntArray array = filled(10);
    // The array is full, so this insert has to grow and shift at once: the items at 2 to 9 end up
    // at 3 to 10.
    array.insert(2);
    array[2] = &items[15];
    std::vector<int*> expected = {&items[0], &items[1], &items[15]};
    for (int i = 2; i < 10; ++i)
        expected.push_back(&items[i]);
    EXPECT_EQ(contents(array), expected);
}

// A plain remove fills the gap with the last item, while removeOrdered closes it and keeps the
// order. Both return the removed item, or null when it was not there.
TEST(EArray, removalsFollowTheirOrderRules) {
    int *a = &items[0], *b = &items[1], *c = &items[2], *absent = &items[9];
    struct Case {
        const char* what;
        int* (*op)(IntArray&, int*);
        int* item;
        std::vector<int*> after;
        int* result;
    };
    auto remove = [](IntArray& x, int* p) { return x.remove(p); };
    auto ordered = [](IntArray& x, int* p) { return x.removeOrdered(p); };
    // Taking the middle of three gives {a, c} under either rule, so the rows that remove the first
    // item tell them apart: {c, b} against {b, c}.
    const Case cases[] = {
        {"remove middle", remove, b, {a, c}, b},
        {"remove first takes the last", remove, a, {c, b}, a},
        {"ordered first", ordered, a, {b, c}, a},
        {"remove absent", remove, absent, {a, b, c}, nullptr},
        {"ordered absent", ordered, absent, {a, b, c}, nullptr},
    };
    for (const Case& k : cases) {
        IntArray array = filled(3);
        EXPECT_EQ(k.op(array, k.item), k.result) << k.what;
        EXPECT_EQ(contents(array), k.after) << k.what;
        // Removing items does not give back capacity.
        EXPECT_EQ(array.capacity(), 10) << k.what;
    }

    IntArray array = filled(3);
    EXPECT_EQ(array.removeAt(-1), nullptr);
    // Index 3 equals the count, so it is already out of range although the storage has ten slots.
    EXPECT_EQ(array.removeAt(3), nullptr);
    EXPECT_EQ(array.removeAt(1), b);
    EXPECT_EQ(contents(array), (std::vector<int*>{a, c}));
    // The vacated slot keeps its old item.
    EXPECT_EQ(array[2], c);
}

// Under the address sanitizer every insertion and removal gives the items new storage, so a
// pointer kept into the old one across the change is a read of freed memory there.
TEST(EArray, movesItsStorageAtEachChangeUnderTheSanitizer) {
    if (!kMovesOnChange)
        GTEST_SKIP() << "only under the address sanitizer";
    const std::vector<int*> three = {&items[0], &items[1], &items[2]};
    struct Case {
        const char* what;
        void (*change)(IntArray&);
        std::vector<int*> after;
    };
    const Case cases[] = {
        {"append", [](IntArray& a) { a.append(&items[3]); }, {&items[0], &items[1], &items[2], &items[3]}},
        {"insert", [](IntArray& a) { a.insert(0); a[0] = &items[3]; }, {&items[3], &items[0], &items[1], &items[2]}},
        {"remove", [](IntArray& a) { a.remove(&items[0]); }, {&items[2], &items[1]}},
        {"removeAt", [](IntArray& a) { a.removeAt(1); }, {&items[0], &items[2]}},
    };
    for (const Case& c : cases) {
        IntArray array = filled(3);
        // The address is kept as an integer because the old storage may be freed by the change,
        // and a pointer into freed storage should not be used even for a comparison.
        const uintptr_t before = reinterpret_cast<uintptr_t>(array.begin());
        c.change(array);
        EXPECT_NE(reinterpret_cast<uintptr_t>(array.begin()), before) << c.what;
        EXPECT_EQ(contents(array), c.after) << c.what;
        // Four items or fewer still fit the first step of ten, so the move must keep the capacity
        // as it was.
        EXPECT_EQ(array.capacity(), 10) << c.what;
    }
    // Room kept by reserve stays put while it lasts; the first item past it moves the storage.
    IntArray kept;
    kept.reserve(4);
    const uintptr_t room = reinterpret_cast<uintptr_t>(kept.begin());
    for (int* item : three)
        kept.append(item);
    kept.append(&items[3]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kept.begin()), room);
    // The fifth item exceeds the four reserved slots.
    kept.append(&items[4]);
    EXPECT_NE(reinterpret_cast<uintptr_t>(kept.begin()), room);
}

// The vector form (moveOnChange after each change) keeps the same promise, down to the last
// item's removal: a walk that held a pointer into the one-item list reads freed memory.
TEST(EArray, aVectorMovesItsStorageAtEachChangeUnderTheSanitizer) {
    if (!kMovesOnChange)
        GTEST_SKIP() << "only under the address sanitizer";
    struct Case {
        const char* what;
        size_t before;
        void (*change)(std::vector<int*>&);
        bool moves;
    };
    const Case cases[] = {
        {"the last item removed", 1, [](std::vector<int*>& v) { v.pop_back(); }, true},
        {"an item of two removed", 2, [](std::vector<int*>& v) { v.pop_back(); }, true},
        {"an item added", 1, [](std::vector<int*>& v) { v.push_back(&items[5]); }, true},
        {"never given room", 0, [](std::vector<int*>&) {}, false},
    };
    for (const Case& c : cases) {
        std::vector<int*> list;
        for (size_t i = 0; i < c.before; ++i)
            list.push_back(&items[i]);
        if (c.before > 0)
            list.reserve(4);
        const int* const* storage = list.data();
        c.change(list);
        // Neither pop_back nor a push_back within the four reserved slots reallocates, so a
        // changed data pointer can only come from this call.
        moveOnChange(list);
        EXPECT_EQ(list.data() != storage, c.moves) << c.what;
    }
}

TEST(EArray, setAtAddUniqueAndNegativeIndices) {
    IntArray array;
    array.setAt(-3, &items[0]);
    EXPECT_EQ(array.count(), 0);
    // Setting past the end extends the array: the count becomes 5 and slots 0 to 3 are null.
    array.setAt(4, &items[4]);
    EXPECT_EQ(array.count(), 5);
    EXPECT_EQ(array[4], &items[4]);
    EXPECT_EQ(array[0], nullptr);
    array.setAt(0, &items[1]);
    EXPECT_EQ(array.count(), 5);
    // The item is already present, so its index comes back and nothing is added; the new item
    // below lands at index 5.
    EXPECT_EQ(array.addUnique(&items[4]), 4);
    array.addUnique(&items[7]);
    EXPECT_EQ(array.count(), 6);
    EXPECT_EQ(array.get(5), &items[7]);
    // Reading through get is bounds-checked: 6 equals the count and -1 lies below the start, and
    // both give null.
    EXPECT_EQ(array.get(6), nullptr);
    EXPECT_EQ(array.get(-1), nullptr);
}

// Keeps a running number of live objects, so a leaked or doubly deleted item shows up as a wrong
// total.
struct Counted {
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

// The second template argument goes with the way the items were allocated: 0 here for new, 1 for
// new[]. Three singles and three runs of four make 3 + 12 = 15 objects.
TEST(EArray, clearKeepsItemsAndDeleteAllReleasesThem) {
    EArray<Counted*, 0> singles;
    EArray<Counted*, 1> runs;
    for (int i = 0; i < 3; ++i) {
        singles.append(new Counted);
        runs.append(new Counted[4]);
    }
    // A null item must not trouble deleteAll.
    singles.append(nullptr);
    EXPECT_EQ(Counted::alive, 15);
    // The copy holds the same pointers, so only one of the two arrays may delete them. Clearing
    // the copy frees its slots and leaves the objects alive.
    EArray<Counted*, 0> copy = singles;
    copy.clear();
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(copy.capacity(), 0);
    EXPECT_EQ(Counted::alive, 15);
    copy.append(nullptr);
    EXPECT_EQ(copy.count(), 1);

    singles.deleteAll();
    runs.deleteAll();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(singles.count(), 0);
    EXPECT_EQ(runs.capacity(), 0);
}

TEST(EArray, holdsPlainValues) {
    EArray<std::string> names;
    names.setGrowStep(0); // taken as 1
    EXPECT_EQ(names.growStep(), 1);
    names.append("b");
    // With a step of 1 this insert has to grow the storage while it holds a string, so items must
    // be moved as objects and not as raw bytes.
    names.insert(0);
    names[0] = "a";
    names.append("c");
    EXPECT_EQ(names.removeAt(1), "b");
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"a", "c"}));
}

struct Named {
    const char* name;
};

TEST(ENamedArray, findsByAddressOnly) {
    static const char door[] = "door";
    // The same characters at another address, which find must not match. That search also runs
    // past the null item appended below.
    std::string sameText = "door";
    Named first{door}, second{"lamp"};
    ENamedArray<Named*> array;
    EXPECT_EQ(array.find(door), nullptr);
    array.append(&first);
    array.append(&second);
    array.append(nullptr);
    EXPECT_EQ(array.find(door), &first);
    EXPECT_EQ(array.find(sameText.c_str()), nullptr);
    EXPECT_EQ(array.find(nullptr), nullptr);
}

struct Visited {
    std::vector<std::string>* log;
    std::string label;
    Visited* partner = nullptr;
    void visit() { log->push_back(label); }
};

// A parent is visited before its children, and siblings in the order they were added.
TEST(ETree, walksPreOrderAndOwnsOnlyNodes) {
    std::vector<std::string> log;
    Visited root{&log, "root"}, a{&log, "a"}, a1{&log, "a1"}, b{&log, "b"};
    Visited partnerA{&log, "pa"}, partnerB{&log, "pb"};
    a.partner = &partnerA;
    b.partner = &partnerB;
    {
        ETree<Visited> tree(&root);
        ETree<Visited>* nodeA = tree.addChild(&a);
        nodeA->addChild(&a1);
        // A child with a null value is accepted, and the walks pass over it.
        nodeA->addChild(nullptr);
        tree.addChild(&b);
        tree.forEach(&Visited::visit);
        EXPECT_EQ(log, (std::vector<std::string>{"root", "a", "a1", "b"}));
        log.clear();
        // Calls visit on the object each value's partner points to. root and a1 have no partner,
        // so they add nothing to the log.
        tree.forEachMember(&Visited::visit, &Visited::partner);
        EXPECT_EQ(log, (std::vector<std::string>{"pa", "pb"}));
    }
    // Values outlive the tree (AddressSanitizer would see a delete of a stack object).
    EXPECT_EQ(root.label, "root");
}

// The list links the embedded nodes and does not own the hooks around them.
struct Hook {
    int payload = 0;
    EIntrusiveNode node;
};

TEST(EIntrusiveList, linksUnlinksAndClears) {
    Hook one, two, three;
    EIntrusiveList list, other;
    list.append(&one.node);
    list.append(&two.node);
    list.append(&three.node);
    EXPECT_TRUE(list.remove(&two.node));
    // The node was unlinked by the line before, so a second removal reports false.
    EXPECT_FALSE(list.remove(&two.node));
    EXPECT_EQ(list.first(), &one.node);
    EXPECT_EQ(one.node.next(), &three.node);
    EXPECT_EQ(list.last(), &three.node);

    other.append(&three.node); // moves it
    EXPECT_EQ(list.last(), &one.node);
    EXPECT_EQ(three.node.list(), &other);
    {
        Hook temporary;
        list.append(&temporary.node);
    } // a dying node leaves its list
    // The temporary's node unlinked itself when its scope ended; otherwise the list would still
    // point into a dead stack object.
    EXPECT_EQ(list.last(), &one.node);
    EXPECT_EQ(one.node.next(), nullptr);

    list.append(&two.node);
    // Clearing must also reset the nodes: one still linked to two, and a stale link or list
    // pointer would mislead the next append or remove.
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_EQ(one.node.list(), nullptr);
    EXPECT_EQ(one.node.next(), nullptr);
    EXPECT_EQ(two.node.list(), nullptr);
}

} // namespace
