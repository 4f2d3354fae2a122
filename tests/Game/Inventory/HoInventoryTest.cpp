/*
 * Runs the inventory through a real engine built on a temporary game folder: list files become
 * items, picks and uses move their counters and the bar, and the bar slides, scrolls and is saved.
 * One fixture starts the engine on demand with lazy loading, an archive or extra settings, so a
 * test calls its start function before touching any item. The slide fixtures start theirs during
 * set-up and drive it with a simulated pointer and counted ticks. Script hooks print their
 * arguments, and a test compares the lines printed since it last asked for them, which is why some
 * calls just throw the earlier output away.
 */
#include "../Content/ContentFixture.h"
#include "../Content/PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/ArchiveMaker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A set "c" with a hall, the plus scene "box" and an inventory list of every line form.
class InventoryTest : public ::testing::Test {
protected:
    // The mounted archives belong to KResource as a whole, not to the fixture, so without this
    // data.pak would stay mounted for the next test.
    void TearDown() override { KResource::dropArchives(); }
    // A fresh game folder and engine each time.
    void start(bool lazy, bool packed = false, const std::string& settings = "") {
        // The pointer leads into the engine that the next line destroys, and so do item references
        // from an earlier start; callers fetch items again after a restart.
        content = nullptr;
        fixture.reset();
        fixture.emplace();
        fixture->write("data/content.cfg", "main=c\n");
        fixture->write("data/game.cfg", std::string("startup=hall\nscenes.paths.gameplay=scenes/\n"
                                                   "scenes.paths.inventory=inventory/\nlazy_load=") +
                                           (lazy ? "1" : "0") + "\n" + settings);
        // Each hook prints its argument under a different word, so the output tells which hook
        // ran, in what order and with what number.
        fixture->write("data/game.script", "fun on_use_inventory %n {\n print used up %n\n}\n"
                                          "fun on_picked_inventory_item %p {\n print picked %p\n}\n"
                                          "fun on_pick_inventory_item %p {\n print revealed %p\n}\n");
        fixture->write("data/c/scenes.cfg", "data/c/scenes/hall/hall\ndata/c/inventory/box/box\n");
        // Covers a plain name, known and unknown suffixes after the colon, an empty suffix, two
        // states of one registered scene, a scene folder that scenes.cfg lacks, and a state name
        // without any scene.
        fixture->write("data/c/inventory/inventory.cfg",
                      "key\ncoin\nlens:aparatus\nlamp:group\nbox_s01\nbox_s02\nbag\ntool:x\nodd:\nmug_s03\n");
        fixture->write("data/c/inventory/inventory_num.cfg", "coin=2\n");
        fixture->write("data/c/inventory/bag/bag.scene", "");
        if (packed) {
            // Only the compiled scene, and only in the archive the engine mounts.
            testsupport::TempDir staging;
            // The staging folder is deleted at the end of this block, so it is zipped into the
            // game folder first. The archive is mounted before startEngine, because the engine
            // looks for the box scene while it starts.
            testsupport::writeFile(staging.path() / "data/c/inventory/box/box.sceneb", "");
            ASSERT_TRUE(testsupport::zipFolder(staging.path(), fixture->folder() / "data.pak"));
            ASSERT_EQ(KResource::addArchive((fixture->folder() / "data.pak").string()), KResource::kOk);
        } else {
            fixture->write("data/c/inventory/box/box.scene", "");
        }
        fixture->startEngine();
        content = &fixture->current();
        // Items and scenes are tested once the opening transition is over. The limit of 200 ticks
        // turns a transition that does not end into a failing test instead of a hang.
        for (int i = 0; i < 200 && content->transitionState != kTransitionNone; ++i)
            content->tick();
    }
    // Picks each item, in order.
    void pickAll(std::initializer_list<const char*> names) {
        // Each pick adds one piece, and the order of the names decides the slots: the first new
        // item gets slot 0, the next slot 1.
        for (const char* name : names)
            item(name).pick(1, 0);
    }
    // Moves the bar's animation on without a content tick, so a test can count exact steps.
    void scrollSteps(int count) {
        for (int i = 0; i < count; ++i)
            content->inventory().scrollInventory();
    }
    HoInventoryItem& item(const char* name) {
        HoInventoryItem* found = content->inventory().findItemNamed(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Gives each entry as name@slot in the bar's own order, so one comparison catches both a wrong
    // order and a slot number that was not renewed.
    std::vector<std::string> bar() {
        std::vector<std::string> names;
        for (HoInventoryItem* entry : content->inventory().bar().items)
            names.push_back(std::string(entry->name) + "@" + std::to_string(entry->slot));
        return names;
    }

    std::optional<ContentFixture> fixture;
    HoContent* content = nullptr;
};

// Writes the kind number and the name, then any state numbers joined by commas: box with states 1
// and 2 becomes "3 box 1,2". For an item that is not a plus item, of() gives null and the text
// ends after the name.
std::string describe(HoInventoryItem& item) {
    std::string text = std::to_string(item.kind) + " " + item.name;
    if (const HoPlusInventoryItem* plus = HoPlusInventoryItem::of(&item))
        for (size_t i = 0; i < plus->stateNumbers.size(); ++i)
            text += (i ? "," : " ") + std::to_string(plus->stateNumbers[i]);
    return text;
}

} // namespace

TEST_F(InventoryTest, ListLinesMakeItemsByKindWithTheirStates) {
    // Ten list lines give eight items: box_s01 and box_s02 merge into one box, and bag is dropped.
    // mug_s03 keeps its whole name as a plain item because no scene called mug is registered.
    const Lines expected = {"0 key", "0 coin", "1 lens", "4 lamp", "3 box 1,2", "1 tool", "1 odd", "0 mug_s03"};
    // The folder run comes first because start() does not unmount archives; the other way round,
    // data.pak would still be mounted while the loose scene is tested.
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "from the archive's .sceneb" : "from the folder");
        start(false, packed);
        Lines made;
        for (const auto& entry : content->inventory().inventoryItems())
            made.push_back(describe(*entry));
        EXPECT_EQ(made, expected) << "bag has a scene file but no registered scene";
        // Scripts reach an item through a variable of the game scene named "#^" plus the item's
        // name, and it must hold the very object the inventory owns, not a second one.
        HoScriptVariable* variable = content->scenes().gameScene()->findVariable("#^box");
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->value->asInventoryItem(), &item("box"));
    }
}

TEST_F(InventoryTest, CountsComeFromTheCountListOnlyUnderLazyLoading) {
    start(true);
    EXPECT_EQ(item("coin").getTotalCount(), 2);
    EXPECT_EQ(item("coin").getMaxCount(), 2);
    EXPECT_TRUE(item("coin").multi);
    // key is missing from the count list, so it falls back to a total of one and is not a multi
    // item.
    EXPECT_EQ(item("key").getTotalCount(), 1);
    EXPECT_FALSE(item("key").multi);
}

TEST_F(InventoryTest, WithoutLazyLoadingTheFirstPickMakesOneOfOne) {
    start(false);
    HoInventoryItem& coin = item("coin");
    // The count list says coin=2, but without lazy loading it is not applied: the total stays 0
    // until the first pick sets both total and maximum to 1.
    EXPECT_EQ(coin.getTotalCount(), 0);
    EXPECT_FALSE(coin.multi);
    coin.pick(1, 0);
    EXPECT_EQ(coin.getTotalCount(), 1);
    EXPECT_EQ(coin.getMaxCount(), 1);
    EXPECT_EQ(coin.getCount(), 1);
    EXPECT_TRUE(coin.isPicked());
}

TEST_F(InventoryTest, PickAndUseMoveTheCountersAndTheBar) {
    start(true);
    HoInventoryItem& coin = item("coin");
    HoInventoryItem& key = item("key");
    HoInventoryItem& lens = item("lens");
    fixture->printed();
    // Three are added to an item whose maximum is 2, so the count stops at 2. Being full marks all
    // parts as picked, not just the part named in the call.
    coin.pick(3, 1);
    EXPECT_EQ(coin.getCount(), 2) << "never above max_count";
    EXPECT_TRUE(coin.partPicked[0]);
    EXPECT_TRUE(coin.partPicked[15]) << "a full multi item shows every part";
    // A negative amount takes pieces away, and 2 - 5 stops at 0. The coin still keeps its place in
    // the bar: key, picked next, gets slot 1.
    coin.pick(-5, 17);
    EXPECT_EQ(coin.getCount(), 0) << "not below 0";
    key.pick(1, 0);
    coin.pick(1, 0);
    lens.pick(1, 0);
    EXPECT_EQ(bar(), (Lines{"coin@0", "key@1", "lens@2"})) << "a second pick does not add twice";
    // Five picks print five lines, each with the item's slot. The coin reports 0 three times
    // because picking it again neither moves nor repeats it.
    EXPECT_EQ(fixture->printed(), (Lines{"picked 0", "picked 0", "picked 1", "picked 0", "picked 2"}));

    // Using the last held coin while one is still to be used: out of the bar, deselected.
    content->input().record().heldItem = &coin;
    // Use lowers both the count, 1 to 0, and the maximum, 2 to 1. The remaining maximum of 1 means
    // another coin can still be found, so the item leaves the bar without being marked used and
    // without the used-up hook.
    coin.use(1);
    EXPECT_EQ(coin.getCount(), 0);
    EXPECT_EQ(coin.getMaxCount(), 1);
    EXPECT_FALSE(coin.isPicked());
    EXPECT_FALSE(coin.isUsed());
    EXPECT_EQ(content->input().record().heldItem, nullptr);
    EXPECT_EQ(bar(), (Lines{"key@0", "lens@1"})) << "the others keep their order";
    EXPECT_FLOAT_EQ(content->scenes().gameScene()->findVariable("##inventory_items")->value->number(), 2);

    // Using up the last key: used, gone for good, the hook gets the items left.
    key.use(5);
    // Asking for 5 with one key held takes just that one. The maximum reaches 0, which marks the
    // key used, and the hook prints 1 because only the lens is left.
    EXPECT_TRUE(key.isUsed());
    EXPECT_EQ(key.getMaxCount(), 0);
    EXPECT_EQ(fixture->printed(), Lines{"used up 1"});
    key.pick(1, 0);
    EXPECT_EQ(bar(), Lines{"lens@0"}) << "a used item never returns to the bar";
}

TEST_F(InventoryTest, ScriptsReachTheItemsMembers) {
    start(true);
    HoInventoryItem& coin = item("coin");
    // A built-in member is found without the create flag, and the result is the address of the
    // item's own value, so a script works on the live counter.
    EXPECT_EQ(content->host().itemMember(&coin, "total_count", false), &coin.totalCountValue);
    EXPECT_EQ(content->host().itemMember(&coin, "shine", false), nullptr);
    // The last argument allows a missing property to be created. The pointer must stay the same on
    // later lookups, or scripts would lose what they stored.
    EValue* shine = content->host().itemMember(&coin, "shine", true);
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(content->host().itemMember(&coin, "shine", false), shine) << "a property made once";
    EXPECT_STREQ(content->host().itemName(&coin), "coin");
}

namespace {

// A hall with the bar and no "inventory_background": the bar's states switch at once. The
// pointer moves through a window of its own, 320 x 240; the zone is x 10..310, the lowest 40
// pixels while the bar is closed and the lowest 140 while it is open.
class InventorySlideTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pointer.ready());
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nhud.inventory.x_range=10\n");
        fixture.write("data/game.script", "fun on_inventory_slidein {\n print in\n}\n"
                                          "fun on_inventory_slideout {\n print out\n}\n");
        // hud() is virtual and is asked here rather than in a constructor, where a derived class's
        // override would not yet be in effect. Its null default leaves the scene out of the list
        // and unwritten.
        fixture.write("data/c/scenes.cfg", std::string(hud() ? "data/c/common/hud/hud\n" : "") + "data/c/scenes/hall/hall\n");
        if (hud())
            fixture.write("data/c/common/hud/hud.scene", hud());
        fixture.startEngine();
        content = &fixture.current();
        for (int i = 0; i < 200 && content->transitionState != kTransitionNone; ++i)
            content->tick();
        // Lets the bar settle and then drops the output of the start, so a test sees just the
        // slides it causes itself.
        ticks(2);
        fixture.printed();
    }
    // The "hud" scene's text; none by default.
    virtual const char* hud() const { return nullptr; }
    void point(float x, float y) { pointer.moveTo(x, y); }
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            content->tick();
    }
    int state() const { return content->inventory().bar().slideState; }

    PointerFixture pointer;
    ContentFixture fixture;
    HoContent* content = nullptr;
};

} // namespace

TEST_F(InventorySlideTest, TheBarOpensNearThePointerAndClosesAfterTheTimeout) {
    point(160, 50);
    ticks(1);
    EXPECT_EQ(state(), 0);
    point(160, 230);
    ticks(1);
    EXPECT_EQ(state(), 2) << "no background to animate: open at once";
    // On a screen 240 high the open zone begins at y 100 and the closed one at y 200. A pointer at
    // 120 therefore keeps an open bar open but would not open a closed one.
    point(160, 120);
    ticks(5);
    EXPECT_EQ(state(), 2) << "the open bar's zone is taller";
    point(160, 50);
    // The timeout of 1 s is 100 ticks, counted from the last tick in range: after 99 the bar is
    // still open, and the next one closes it.
    ticks(99);
    EXPECT_EQ(state(), 2) << "hud.inventory.slideout_timeout: 1 s from the last tick in range";
    ticks(1);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(fixture.printed(), (Lines{"in", "out"}));

    // The pointer is still at y 50, outside both zones, so the variable alone opens the bar and
    // holds it for three times the timeout.
    content->scenes().gameScene()->findVariable("#force_inventory")->value->setNumber(1);
    ticks(300);
    EXPECT_EQ(state(), 2) << "#force_inventory keeps it open";
    EXPECT_EQ(fixture.printed(), Lines{"in"});
}

// A bar whose background and left scroll arrow hang below the screen when closed (frame -70)
// and stand in its lowest 40 pixels when open.
class InventoryArrowsTest : public InventorySlideTest {
protected:
    const char* hud() const override {
        // Y has two keys, 300 at frame -70 and 220 at frame 0. The background is 40 high and
        // placed by its centre, so it covers 280 to 320 when closed, below the 240-pixel screen,
        // and 200 to 240 when open.
        return "O inventory_background\nW 320\nH 40\nX 1\nK 0 160\nY 2\nK -70 300\nK 0 220\n"
               "O _hud_inventory_left\nW 20\nH 20\nX 1\nK 0 20\nY 2\nK -70 300\nK 0 220\n";
    }
};

TEST_F(InventoryArrowsTest, TheScrollArrowsComeAndGoWithTheBar) {
    ASSERT_NE(content->scenes().layers().hud, nullptr);
    ESceneElement* arrow = content->scenes().layers().hud->findElement("_hud_inventory_left");
    ESceneElement* bar = content->scenes().layers().hud->findElement("inventory_background");
    ASSERT_NE(arrow, nullptr);
    point(160, 50);
    ticks(2);
    EXPECT_NEAR(arrow->currentTime, -70, 1) << "below the screen with the closed bar";
    // Halfway in, open, then out again: with nothing to scroll to, the arrows cannot be
    // clicked, yet they stand where the bar does.
    point(160, 230);
    // 35 ticks stop the slide partway through its 70 frames. The wide limits only prove that the
    // arrow is under way; the comparison with the bar proves that they move together.
    ticks(35);
    EXPECT_NEAR(arrow->currentTime, bar->currentTime, 1);
    EXPECT_GT(arrow->currentTime, -60);
    EXPECT_LT(arrow->currentTime, -10);
    ticks(65);
    ASSERT_EQ(state(), 2);
    EXPECT_NEAR(arrow->currentTime, 0, 1);
    point(160, 50);
    // The timeout takes the first 100 ticks, which leaves 200 for the slide back down.
    ticks(300);
    ASSERT_EQ(state(), 0);
    EXPECT_NEAR(arrow->currentTime, -70, 1);
    EXPECT_EQ(arrow->active.number(), 0);
}

TEST_F(InventoryTest, APickedItemBeyondTheViewScrollsInAsTheLastVisibleSlot) {
    start(true, false, "hud.inventory.visible_items=2\n");
    pickAll({"key", "coin", "lens", "tool"});
    const HoInventoryBar& bar = content->inventory().bar();
    fixture->printed();
    content->inventory().reveal(&item("tool"));
    content->inventory().scrollInventory();
    // Four items with two visible: tool has slot 3, and to be the last one shown the view must
    // begin at 3 - 2 + 1 = 2. The hook gets its place within the view, 3 - 2 = 1.
    EXPECT_EQ(bar.firstVisible, 2);
    EXPECT_EQ(fixture->printed(), Lines{"revealed 1"});
    // The distance is 2 slots, so the step is 2 x 0.025 = 0.05.
    EXPECT_FLOAT_EQ(bar.scrollStep, 0.05f) << "0.025 slots a tick per slot of distance";
    EXPECT_FLOAT_EQ(bar.scrollPosition, 0.05f);
    EXPECT_FLOAT_EQ(content->scenes().gameScene()->findVariable("##inventory_index")->value->number(), 0.05f);
    // The way takes 2 / 0.05 = 40 steps and one is done, so 45 more are enough. The exact
    // comparison below needs the scroll to land on its target, without the rounding error of
    // summed steps.
    scrollSteps(45);
    EXPECT_EQ(bar.scrollPosition, 2);
    EXPECT_EQ(bar.scrollStep, 0) << "settled";

    // Taking out the last visible item of the scrolled bar scrolls back one slot; the others
    // slide to their new slots, their index fractional meanwhile.
    item("tool").use(1);
    // Three items remain and two are visible, so the furthest possible start is 3 - 2 = 1.
    EXPECT_EQ(bar.firstVisible, 1);
    item("key").use(1);
    scrollSteps(5);
    EXPECT_EQ(item("lens").slot, 1);
    // lens changes to slot 1 at once, while its drawn index goes from 2 to 1.8 in five steps, an
    // average of 0.04 a step.
    EXPECT_NEAR(item("lens").indexValue.number(), 1.8f, 1e-4);
}

TEST_F(InventoryTest, TheLayoutCentresFadesAtTheEndsAndWobbles) {
    // No background: the bar's centre is x 0; slots are 55 wide inside their 76-pixel step.
    start(true, false, "hud.inventory.center_pick=1\nhud.inventory.wooble=1\n");
    HoInventory& inventory = content->inventory();
    const HoInventoryBar& bar = inventory.bar();
    HoInventoryItem& key = item("key");
    pickAll({"key"});
    scrollSteps(1);
    EXPECT_FLOAT_EQ(key.x, -16.5f) << "one item: centred";
    pickAll({"coin", "lens"});
    scrollSteps(30);
    std::vector<float> xs;
    for (HoInventoryItem* entry : bar.items)
        xs.push_back(entry->x);
    // Neighbours stand one step of 76 apart: -115.5, -39.5, 36.5. Halves are exact in a float, so
    // the lists can be compared without a tolerance.
    EXPECT_EQ(xs, (std::vector<float>{-115.5f, -39.5f, 36.5f})) << "three items slide to their centred places";

    const struct {
        float scroll, alpha;
    } edges[] = {{0.25f, 0.5f}, {-7.25f, 0.5f}, {0, 1}, {0.75f, 0}};
    // key is in slot 0. Scrolled by 0.25 it is a quarter slot past the left end and half faded,
    // and at 0.75 it is gone. At -7.25 it stands 7.25 slots to the right, where the other end
    // fades it by half too.
    for (const auto& edge : edges) {
        inventory.setScrollPosition(edge.scroll);
        // The fade is worked out in the item's update, so setting the scroll position alone would
        // leave the old value.
        key.update();
        EXPECT_FLOAT_EQ(key.edgeAlpha, edge.alpha) << "scroll " << edge.scroll;
    }
    inventory.setScrollPosition(0);

    // Hovering the middle item gives it a neighbour on each side. The clickable item is passed
    // back as it was, so that only the hover changes.
    inventory.setHover(&item("coin"), bar.clickableItem, true);
    scrollSteps(50);
    EXPECT_FLOAT_EQ(item("lens").wobbleOffset, 10) << "the right-hand neighbour moves right";
    EXPECT_FLOAT_EQ(key.wobbleOffset, -10);
    EXPECT_FLOAT_EQ(key.zoom, -0.6f) << "the two beside shrink";
    EXPECT_FLOAT_EQ(item("lens").zoom, -0.6f);
    EXPECT_FLOAT_EQ(item("coin").zoom, 1);
    inventory.setHover(nullptr, bar.clickableItem, true);
    scrollSteps(50);
    // A float comparison with 0 allows practically no error, so the offset has to end on zero
    // itself and not just come close.
    EXPECT_FLOAT_EQ(key.wobbleOffset, 0) << "back in place";
    EXPECT_FLOAT_EQ(key.zoom, 0);
}

TEST_F(InventoryTest, ItemsGoThroughBothSaveFormsAndReferenceTheirPicturesAgain) {
    start(true);
    HoInventoryItem& coin = item("coin");
    // Part numbers count from 1: part 2 is partPicked[1], and partPicked[0] stays false because
    // one coin of two does not fill the item.
    coin.pick(1, 2);
    ASSERT_TRUE(coin.loaded) << "its first update in the bar loads it";
    EXPECT_EQ(coin.image->useCount, 1);

    // Written from the coin, read into the key (same fields, nothing of its own yet).
    HoBinaryArchive writer(nullptr);
    ASSERT_TRUE(writer.beginWrite());
    ASSERT_TRUE(coin.serializeBinary(writer));
    HoInventoryItem& key = item("key");
    HoBinaryArchive reader(nullptr);
    ASSERT_TRUE(reader.openReadBytes(writer.bytes()));
    ASSERT_TRUE(key.serializeBinary(reader));
    EXPECT_TRUE(key.isPicked());
    EXPECT_EQ(key.getCount(), 1);
    // Two is the coin's maximum; the key's own was 1, so the value can only have come from the
    // archive.
    EXPECT_EQ(key.getMaxCount(), 2);
    EXPECT_TRUE(key.partPicked[1]);
    EXPECT_FALSE(key.partPicked[0]);
    EXPECT_TRUE(key.loaded);
    EXPECT_EQ(key.image->useCount, 1);
    // A new reader starts at the first byte again. The key is already loaded this time, so the
    // reference it holds has to be kept rather than added to.
    HoBinaryArchive again(nullptr);
    ASSERT_TRUE(again.openReadBytes(writer.bytes()));
    ASSERT_TRUE(key.serializeBinary(again));
    EXPECT_EQ(key.image->useCount, 1) << "a second read takes no second reference";
    HoBinaryArchive cut(nullptr);
    // One missing byte at the end is enough for the read to report failure.
    ASSERT_TRUE(cut.openReadBytes(writer.bytes().substr(0, writer.bytes().size() - 1)));
    EXPECT_FALSE(key.serializeBinary(cut));

    // Before version 10 items were not saved: the item stays as the lists made it.
    HoBinaryArchive old(nullptr);
    ASSERT_TRUE(old.beginWrite(9));
    ASSERT_TRUE(coin.serializeBinary(old));
    HoBinaryArchive oldReader(nullptr);
    ASSERT_TRUE(oldReader.openReadBytes(old.bytes()));
    ASSERT_TRUE(item("tool").serializeBinary(oldReader));
    // Reading still succeeds for version 9, but the picked state of the coin does not reach tool.
    EXPECT_FALSE(item("tool").isPicked());

    testsupport::TempDir dir;
    HoXmlArchive xmlWriter(nullptr);
    xmlWriter.beginSave(dir.path().string());
    xmlWriter.setCurrentNode(xmlWriter.globalDocument().append_child("Game"));
    ASSERT_TRUE(xmlWriter.serializeInventoryItem(coin, coin.name));
    HoInventoryItem& lens = item("lens");
    HoXmlArchive xmlReader(nullptr);
    // The document is copied in memory, so this checks the item's XML form without going through a
    // file.
    xmlReader.globalDocument().reset(xmlWriter.globalDocument());
    pugi::xml_node node = xmlReader.globalDocument().child("Game").child("item");
    ASSERT_TRUE(node);
    // Writing starts at the parent, which gets a new "item" child, but reading starts at the item
    // node itself.
    xmlReader.setCurrentNode(node);
    ASSERT_TRUE(xmlReader.serializeInventoryItem(lens, lens.name));
    EXPECT_TRUE(lens.isPicked());
    EXPECT_EQ(lens.getCount(), 1);
    EXPECT_TRUE(lens.partPicked[1]);
    EXPECT_TRUE(lens.loaded) << "_Loaded true references the picture again";
    EXPECT_EQ(lens.image->useCount, 1);
}

// Without "scenes.paths.inventory" the pictures are looked for beside the list, and an item
// without one says so.
TEST(InventoryFolder, TheListAndThePicturesShareTheDefaultFolder) {
    ContentFixture fixture;
    fixture.write("data/content.cfg", "main=c\n");
    fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\n");
    fixture.write("data/c/scenes.cfg", "data/c/scenes/hall/hall\n");
    fixture.write("data/c/data/inventory/inventory.cfg", "key\nghost\n");
    fixture.write("data/c/data/inventory/key.png", "");
    // Clearing before the engine starts leaves only messages from this start in the log, since the
    // lists are read during it.
    KLog::clear();
    fixture.startEngine();
    HoContent& content = fixture.current();
    HoInventoryItem* key = content.inventory().findItemNamed("key");
    ASSERT_NE(key, nullptr);
    // key.png is an empty file, so its being there is what counts: the item gets a picture object
    // with the full path as its name, and no message.
    ASSERT_NE(key->image, nullptr);
    EXPECT_STREQ(key->image->name, "data/c/data/inventory/key.png");
    const std::string log = KLog::contents();
    EXPECT_NE(log.find("Error in data/c/data/inventory/inventory.cfg, line 2: item ghost has no picture "
                       "data/c/data/inventory/ghost.png"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("item key"), std::string::npos);
}
