/*
 * Starts a small game from files written on the spot and checks what the pick, use, untake,
 * inventory_state and message commands do to items, flights and the HUD message. Setup ticks the
 * content until the opening transition is over, then throws away what was printed so far. Each
 * test runs its commands in the hall and reads the result from the content object or from the
 * lines the script hooks print. Reading the printed lines also empties them, so each check sees
 * just what came since the last one.
 */
#include "../Content/ContentFixture.h"

#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPickingAnimation.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A hall with an element standing for the item "key", a journal entry and two plain elements;
// the items "key" and "coin" (two of them). The game scene prints what its hooks hear.
class InventoryCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }
    void SetUp() override {
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n"
                                       "lazy_load=1\nhud.msg.default_time=3\n");
        fixture.write("data/c/scenes.cfg", "data/c/scenes/hall/hall\n");
        fixture.write("data/c/inventory/inventory.cfg", "key\ncoin\n");
        // The coin can be held twice, and it takes two picks to get there; the key has no entry
        // here.
        fixture.write("data/c/inventory/inventory_num.cfg", "coin=2\n");
        std::string scene;
        // The part after the colon sets the kind of element. The first round, for example, writes
        // "O key:inventory", which ties the element to the item "key", while "note:journal" makes
        // its pick fly to the journal.
        for (const char* element : {"key:inventory", "note:journal", "face:pic", "portrait:pic"})
            scene += std::string("O ") + element + "\nI pic.png\nW 20\nH 20\n";
        fixture.write("data/c/scenes/hall/hall.scene", scene);
        fixture.write("data/c/scenes/hall/pic.png", "");
        fixture.write("data/game.script", "fun e_on_pick %e {\n print picked\n}\n"
                                          "fun msg_show %v {\n print show %v\n}\n"
                                          "fun on_show_bbt {\n print bbt\n}\n");
        fixture.startEngine();
        content = &fixture.current();
        // The bound of 200 ticks keeps a transition that does not end from hanging the test run.
        for (int i = 0; i < 200 && content->transitionState != kTransitionNone; ++i)
            content->tick();
        hall = content->scenes().findScene("hall");
        ASSERT_NE(hall, nullptr);
        fixture.printed();
    }

    void run(const std::string& text) { fixture.runInScene(*hall, text); }

    // The result is dereferenced unchecked, so the name must be one listed in inventory.cfg.
    HoInventoryItem& item(const char* name) { return *content->inventory().findItemNamed(name); }

    ContentFixture fixture;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
};

TEST_F(InventoryCommandsTest, APickedElementFliesOnceAndAPickedItemCountsAtOnce) {
    ESceneElement* key = hall->findElement("key");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->inventory.asInventoryItem(), &item("key"));
    run("pick $key landed");
    EXPECT_FALSE(key->visible);
    ASSERT_EQ(content->flights().runningPicks().count(), 1);
    EXPECT_EQ(content->flights().runningPicks()[0]->kind, HoPickingAnimation::kIntoBar);
    EXPECT_EQ(fixture.printed(), std::vector<std::string>{"picked"});
    // Shown again while its flight is still running, so the next pick meets an element already on
    // its way: it is hidden, but no second flight starts.
    key->visible = true;
    run("pick $key");
    EXPECT_FALSE(key->visible);
    EXPECT_EQ(content->flights().runningPicks().count(), 1) << "a second pick only hides";

    run("pick $note");
    // The key's flight is still in the list at index 0, which puts the note's at index 1.
    ASSERT_EQ(content->flights().runningPicks().count(), 2);
    EXPECT_EQ(content->flights().runningPicks()[1]->kind, HoPickingAnimation::kToJournal);

    // The caret names the item itself instead of an element in the scene, so nothing flies and the
    // count rises at once.
    run("pick ^coin");
    EXPECT_EQ(item("coin").getCount(), 1);
    EXPECT_EQ(content->flights().runningPicks().count(), 2);
}

TEST_F(InventoryCommandsTest, UseTakesAtMostWhatIsHeldThenTheItemIsUsedUp) {
    HoInventoryItem& coin = item("coin");
    run("pick ^coin\npick ^coin");
    ASSERT_EQ(coin.getCount(), 2);
    const struct {
        const char* script;
        int count, maxCount;
        // The rows run in order on the same coin, starting from 2 held. Using 0 takes nothing, no
        // number takes one, and 5 takes just the one left. The maximum falls with the count, and
        // at 0 the item is used up.
        bool used;
    } steps[] = {{"use ^coin 0", 2, 2, false}, {"use ^coin", 1, 1, false}, {"use ^coin 5", 0, 0, true}};
    for (const auto& step : steps) {
        run(step.script);
        EXPECT_EQ(coin.getCount(), step.count) << step.script;
        EXPECT_EQ(coin.getMaxCount(), step.maxCount) << step.script;
        EXPECT_EQ(coin.isUsed(), step.used) << step.script;
    }
}

TEST_F(InventoryCommandsTest, UntakeAndTheBarState) {
    HoInventoryItem& key = item("key");
    content->input().record().heldItem = &key;
    run("untake 1");
    EXPECT_EQ(content->input().record().heldItem, nullptr);
    ASSERT_EQ(content->flights().runningPicks().count(), 1);
    EXPECT_EQ(content->flights().runningPicks()[0]->kind, HoPickingAnimation::kBackToBar);
    content->input().record().heldItem = &key;
    run("untake");
    EXPECT_EQ(content->input().record().heldItem, nullptr);
    EXPECT_EQ(content->flights().runningPicks().count(), 1) << "no flight without the flag";

    const struct {
        const char* script;
        // Order matters here: the first row cuts 2.7 down to 2, and the next three show that 4, -1
        // and a missing number leave that 2 standing. Zero is accepted again.
        int state;
    } states[] = {{"inventory_state 2.7", 2}, {"inventory_state 4", 2}, {"inventory_state -1", 2},
                  {"inventory_state", 2}, {"inventory_state 0", 0}};
    for (const auto& c : states) {
        run(c.script);
        EXPECT_EQ(content->inventory().bar().slideState, c.state) << c.script;
    }
}

TEST_F(InventoryCommandsTest, MessagesCallTheirHooksAndTakeTheDefaultTime) {
    // The 2 is the time and the 7 goes to msg_show. Durations come out in hundredths of a second,
    // so 2 becomes 200, and the configured default of 3 becomes 300 below.
    run("msg hello 2 7");
    EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"show 7", "bbt"}));
    EXPECT_EQ(content->hudMessage().duration(), 200);
    run("msg hello");
    fixture.printed();
    EXPECT_EQ(content->hudMessage().duration(), 300) << "hud.msg.default_time";
    run("msg hello -1 7");
    EXPECT_EQ(fixture.printed(), std::vector<std::string>{"bbt"}) << "no msg_show for a negative time";

    // While this flag is set, neither hook may print and no message may show. It is cleared again
    // before msg_top runs.
    content->scriptState().msgSuppressed = true;
    content->hudMessage().restore(false);
    run("msg quiet 2 7");
    content->scriptState().msgSuppressed = false;
    EXPECT_TRUE(fixture.printed().empty());
    EXPECT_FALSE(content->hudMessage().showing());

    ESceneElement* face = hall->findElement("face");
    ESceneElement* portrait = hall->findElement("portrait");
    // The active scene is chosen anew before and after msg_top, so the change from not busy to
    // busy comes from the picture swap.
    content->chooseActiveScene();
    ASSERT_FALSE(content->tickState().busy());
    run("msg_top hello $face $portrait 2");
    EXPECT_EQ(face->imageElement, portrait);
    EXPECT_EQ(face->renderable, portrait->renderable);
    content->chooseActiveScene();
    EXPECT_TRUE(content->tickState().busy()) << "the picture swap keeps its tick busy";
    EXPECT_EQ(content->hudMessage().duration(), 200);
}

} // namespace
