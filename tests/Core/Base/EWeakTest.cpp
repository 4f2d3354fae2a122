#include "Core/Base/Values/ELifetimes.h"
#include "Core/Base/Values/EWeak.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(EWeak, AHandleReadsNullOnceItsLifetimeEndsOrIsRenewed) {
    int object = 7;
    const int openBefore = ELifetimes::openCount();
    auto owner = std::make_unique<ELifetime>();
    EXPECT_NE(owner->stamp(), ELifetimes::kForever);
    EXPECT_EQ(ELifetimes::openCount(), openBefore + 1);
    const EWeak<int> before(&object, owner->stamp());
    EXPECT_EQ(before.get(), &object);

    owner->renew();
    EXPECT_EQ(before.get(), nullptr) << "renewed: taken before";
    EXPECT_TRUE(before.held() && before.names(&object)) << "what it named is still known, not read";
    const EWeak<int> after(&object, owner->stamp());
    EXPECT_EQ(after.get(), &object);

    owner.reset();
    EXPECT_EQ(after.get(), nullptr) << "closed with its owner";
    EXPECT_EQ(ELifetimes::openCount(), openBefore);

    // A slot given back and opened again never revives the stamps of its earlier lifetimes.
    ELifetime next;
    EXPECT_EQ(before.get(), nullptr);
    EXPECT_EQ(after.get(), nullptr);

    EXPECT_EQ(EWeak<int>(&object, ELifetimes::kForever).get(), &object) << "stamp 0 never ends";
    EXPECT_FALSE(EWeak<int>());
    EXPECT_FALSE(EWeak<int>(nullptr, next.stamp()));
}

// Generations are 16 bits: a slot that has used them all is retired rather than wrapping round
// to a generation an old handle still carries.
TEST(EWeak, ASlotNeverWrapsRoundToAnOldGeneration) {
    int object = 1;
    ELifetime owner;
    const EWeak<int> first(&object, owner.stamp());
    for (int i = 0; i < 70000; ++i) {
        owner.renew();
        ASSERT_EQ(first.get(), nullptr) << "after " << i + 1 << " renewals";
    }
    EXPECT_EQ(EWeak<int>(&object, owner.stamp()).get(), &object);
}

} // namespace
