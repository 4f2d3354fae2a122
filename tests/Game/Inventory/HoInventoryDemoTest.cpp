#include "../Content/ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoGroupInventoryItem.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "Platform/System/KWindow.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The demo's first chapter: once in the hall, a picked key loads with its frame in the opened bar.
TEST(InventoryDemo, APickedKeyLoadsFramedInTheOpenBar) {
    // A window of the demo's size for the engine to draw into.
    screenLeft = screenTop = 0;
    screenWidth = 1024;
    screenHeight = 768;
    KWindow window;
    ASSERT_TRUE(window.createGameWindow(1024, 768, 32, true, "demo"));
    ContentFixture fixture;
    fixture.useDemoData();
    HoEngine& engine = fixture.startEngine();
    HoContent& main = fixture.current();
    engine.startContentThread("chapter1");
    // The switch may come within these frames, and it frees the main set: ask the engine first.
    for (int i = 0; i < 300 && engine.current() == &main && main.notices().contentLoaded == 0; ++i)
        fixture.frame(1);
    engine.joinContentThread();
    for (int i = 0; i < 1000 && engine.current() == &main; ++i)
        fixture.frame(1);
    auto* chapter = static_cast<HoContent*>(engine.current());
    ASSERT_NE(chapter, &main);
    for (int i = 0; i < 1000 && !(chapter->scenes().mainScene() && chapter->scenes().mainScene()->fullName == std::string("hall") &&
                                  chapter->transitionState == kTransitionNone);
         ++i)
        fixture.frame(1);
    ASSERT_NE(chapter->scenes().mainScene(), nullptr);
    ASSERT_STREQ(chapter->scenes().mainScene()->fullName, "hall");

    HoInventoryItem* key = chapter->inventory().findItemNamed("key");
    ASSERT_NE(key, nullptr);
    key->pick(1, 0);
    // The box is a plus item with its two states, framed by the shared template once in the bar;
    // the lamp is drawn from its group of the inventory layer, whose members all hang below the root.
    HoPlusInventoryItem* box = HoPlusInventoryItem::of(chapter->inventory().findItemNamed("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->stateNumbers, (std::vector<int32_t>{1, 2}));
    auto* lamp = dynamic_cast<HoGroupInventoryItem*>(chapter->inventory().findItemNamed("lamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->groups.size(), 1u);
    chapter->scenes().gameScene()->findOrCreateVariable("#force_inventory")->value->setNumber(1);
    for (int i = 0; i < 150; ++i)
        fixture.frame(1);
    EXPECT_EQ(chapter->inventory().bar().slideState, 2);
    EXPECT_TRUE(key->loaded);
    EXPECT_NE(key->backFigure, nullptr) << "framed by the shared inventory_frame";

    // Whether the key's picture shows in the bar is checked by the playthrough replay, through
    // the game's own frame loop: this fixture's frames draw neither the hall nor the bar.

    // Once in the bar the box loads with its frame from the shared template.
    box->pick(1, 0);
    fixture.frame(2);
    EXPECT_TRUE(box->loaded);
    EXPECT_NE(box->templateBackFigure, nullptr);
}
