/*
 * Checks two services of the content host for inventory items: whether a hint may point to an
 * item, and which elements an item can be used on. The fixture writes a small set to disk, starts
 * the engine on it and looks up three items. Each test then changes an item and compares the
 * host's answer with the one expected.
 */
#include "ContentFixture.h"

#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A lazy set with a single item, a pair of coins and a plus item.
class ItemEvents : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.writeSet("lazy_load=1\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n",
                         {"data/c/scenes/hall/hall", "data/c/inventory/box/box"});
        // The entry box_s01 is looked up below as the item box, of kind kPlus.
        fixture.write("data/c/inventory/inventory.cfg", "key\ncoin\nbox_s01\n");
        // Gives the coin its total of two, which the one-coin and both-coins cases rely on.
        fixture.write("data/c/inventory/inventory_num.cfg", "coin=2\n");
        fixture.write("data/c/inventory/box/box.scene", "");
        fixture.startEngine();
        content = &fixture.current();
        key = content->inventory().findItemNamed("key");
        coin = content->inventory().findItemNamed("coin");
        box = content->inventory().findItemNamed("box");
        ASSERT_TRUE(key && coin && box);
        ASSERT_EQ(box->kind, HoInventoryItem::kPlus);
    }

    ContentFixture fixture;
    HoContent* content = nullptr;
    HoInventoryItem* key = nullptr;
    HoInventoryItem* coin = nullptr;
    HoInventoryItem* box = nullptr;
};

} // namespace

TEST_F(ItemEvents, AHintSendsThePlayerOnlyToItemsFullyInHand) {
    struct Case {
        const char* what;
        std::function<HoInventoryItem*()> setup;
        bool hintable;
        bool glitterHintable;
    };
    // The setups read key, coin and box through this when they are called, so they act on the
    // items of the latest SetUp(), not on those present when the table was built.
    const Case cases[] = {
        {"not picked", [this] { return key; }, false, true},
        {"picked", [this] { key->pick(1, 0); return key; }, true, true},
        {"used up", [this] { key->pick(1, 0); key->use(1); return key; }, false, true},
        {"one coin of two", [this] { coin->pick(1, 0); return coin; }, false, true},
        {"both coins", [this] { coin->pick(2, 0); return coin; }, true, true},
        {"plus item", [this] { box->pick(1, 0); return box; }, false, false},
        {"plus item with disable_scene 1",
         [this] {
             box->pick(1, 0);
             content->host().itemMember(box, "disable_scene", true)->setNumber(1);
             return box;
         },
         true, true},
    };
    for (const Case& c : cases) {
        SetUp(); // a fresh set per case
        HoInventoryItem* item = c.setup();
        EXPECT_EQ(content->host().itemHintable(item, false), c.hintable) << c.what;
        EXPECT_EQ(content->host().itemHintable(item, true), c.glitterHintable) << c.what;
    }
    // A null item is not hintable, even with the flag that lets an unpicked key through.
    EXPECT_FALSE(content->host().itemHintable(nullptr, true));
}

TEST_F(ItemEvents, AnElementBecomesAUseTargetOfAnItemOnce) {
    ESceneElement door, lock;
    content->host().addItemTarget(key, &door);
    content->host().addItemTarget(key, &door);
    content->host().addItemTarget(key, &lock);
    content->host().addItemTarget(nullptr, &lock);
    // Four calls leave two entries: the second door is a duplicate and the null item adds nothing.
    // The order is that of the first adds.
    ASSERT_EQ(key->targetElements.count(), 2);
    EXPECT_EQ(key->targetElements[0], &door);
    EXPECT_EQ(key->targetElements[1], &lock);
    // The host hands out the item's own list, not a copy.
    EXPECT_EQ(content->host().itemTargets(key), &key->targetElements);
}
