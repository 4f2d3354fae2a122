// What a blocking chain ran, shared along it: a copy (a block made while the chain ran) sees what
// the chain held when it was made and nothing a copy beside it adds later, whatever the chain's
// length (the trie gains a level past 16, 256 and 4,096 statements) and whichever copy numbered a
// statement first.
#include "Script/Runtime/HoChainStatements.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kNone = HoChainStatements::kNone;

// Distinct statements: compared, never followed.
const void* statement(int i) {
    static std::vector<char> statements(5000);
    return &statements[size_t(i)];
}

TEST(HoChainStatements, ACopySeesTheChainUpToItAndNothingBesideIt) {
    for (int length : {0, 1, 15, 16, 255, 256, 4095, 4096}) {
        SCOPED_TRACE(length);
        HoChainStatements chain;
        EXPECT_TRUE(chain.empty());
        // A chain of blocks, each settled as the block running settles before it makes the next.
        for (int i = 0; i < length; ++i) {
            chain.add(statement(i), 10 * i);
            chain.settle();
        }
        // Two blocks made by the chain's last: each runs a statement of its own, the second
        // numbered after the first's, then the first runs the second's too.
        HoChainStatements first = chain;
        HoChainStatements second = chain;
        first.add(statement(length), 1);
        first.settle();
        second.add(statement(length + 1), 2);
        second.settle();
        EXPECT_EQ(first.since(statement(length + 1)), kNone);
        EXPECT_EQ(second.since(statement(length)), kNone);
        EXPECT_EQ(chain.since(statement(length)), kNone);
        first.add(statement(length + 1), 3);
        first.settle();
        EXPECT_EQ(first.since(statement(length)), 1);
        EXPECT_EQ(first.since(statement(length + 1)), 3);
        EXPECT_EQ(second.since(statement(length + 1)), 2);
        EXPECT_EQ(second.since(statement(length)), kNone);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(first.since(statement(i)), 10 * i) << i;
        // One kept aside, unsettled, is seen by its copies too.
        first.add(statement(length + 2), 4);
        const HoChainStatements copy = first;
        EXPECT_EQ(copy.since(statement(length + 2)), 4);
        EXPECT_EQ(copy.since(statement(length)), 1);
        EXPECT_EQ(second.since(statement(length + 2)), kNone);
        EXPECT_FALSE(copy.empty());
    }
}

} // namespace
