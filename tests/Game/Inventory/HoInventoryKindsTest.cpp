/*
 * Builds a small game on disk and checks how plain, plus, aparatus and group inventory items are
 * made, laid out, clicked, drawn and saved. A test calls start(), which writes the data, starts
 * the engine and waits out the opening transition, and then mostly pickIntoOpenBar(), which leaves
 * the item laid out in an open bar. Clicks go through the real input state and a tick. What
 * happened is read back from the lines the scripts print, from the reports of the engine's message
 * callback, or from the pixels of the window.
 */
#include "../Content/ContentFixture.h"
#include "../Content/PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Text/HoFontList.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Transitions/EMiniSceneInfo.h"
#include "Game/Inventory/HoAparatusInventoryItem.h"
#include "Game/Inventory/HoGroupInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KLog.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Figures/HoFigure.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The lamp group of the inventory layer: three members hanging below its root, two levels deep.
const char* const kLampScene = "O lamp_root:white.png\nI white.png\nW 40\nH 40\n"
                               "O lamp_base:white.png\nI white.png\nP lamp_root\nW 20\nH 20\n"
                               "O lamp_glass:white.png\nI white.png\nP lamp_base\nW 10\nH 10\n"
                               "O lamp_flame:white.png\nI white.png\nP lamp_glass\nW 4\nH 4\n"
                               "C lamp\nc lamp_root\nc lamp_base\nc lamp_glass\nc lamp_flame\n";

// The engine's callback is a plain function with no test object behind it, so the reports gather
// at namespace scope. They pile up until cleared, which TearDown does after a test and the table
// of group items does after a row.
Lines reports;
void recordReport(const char* text, void*, HoEngine*) {
    reports.emplace_back(text);
}

// The 64 x 64 pixels must agree with the size given to KPngWriter in start(), which reads that
// many from the bare pointer.
std::vector<uint32_t> solid(uint32_t argb) {
    return std::vector<uint32_t>(64 * 64, argb);
}

// A 320 x 240 game: a hall under a hud whose bar background covers the lowest 40 pixels and which
// holds the aparatus groups (a red 60 x 60 back, a blue 20 x 20 front); the template scene
// "inventory_plus" (a 40 x 40 ROOT framed by a green 60 x 60 "back"); the plus items box (three
// states) and jar (states 2 and 5) with their close-ups; the aparatus lens; the group item lamp.
class ItemKindsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }
    // A failed assertion here keeps the test body from running, so no test goes on without a
    // usable window.
    void SetUp() override { ASSERT_TRUE(pointer.ready()); }
    void TearDown() override { reports.clear(); }

    // Builds the game anew and may be called several times in one test, as the group item rows do.
    // The arguments vary the inventory layer's scene, the lines of inventory_num.cfg, the frame of
    // plain items, extra game.cfg lines and the fonts; plusTemplate is read here too, so it must
    // be set before the call.
    void start(const std::string& inventoryScene = kLampScene, const std::string& counts = "", bool framed = false,
               const std::string& settings = "", bool fonts = false) {
        // The content belongs to the fixture destroyed on the next line, so the pointer is dropped
        // first.
        content = nullptr;
        fixture.reset();
        fixture.emplace();
        ContentFixture& f = *fixture;
        f.write("data/content.cfg", "main=c\n");
        f.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                 "scenes.paths.inventory=inventory/\nlazy_load=1\n" + settings);
        // The hooks only print, which lets a test tell from printed() which of them ran and in
        // what order.
        f.write("data/game.script", "fun on_take_inventory_item %i {\n print took\n}\n"
                                    "fun on_scroll_inventory {\n print scroll\n}\n"
                                    "fun on_scroll_inventory_begin {\n print scroll begin\n}\n"
                                    "fun on_scroll_inventory_end {\n print scroll end\n}\n");
        if (fonts) {
            namespace fs = std::filesystem;
            fs::create_directories(f.folder() / "data/texts");
            // The rfind from position 0 is a test for the prefix "font", so other files in the
            // source's texts folder are left alone.
            for (const auto& file : fs::directory_iterator(testsupport::sourceDir() / "data/texts"))
                if (file.path().filename().string().rfind("font", 0) == 0)
                    fs::copy_file(file.path(), f.folder() / "data/texts" / file.path().filename());
        }
        // Only the second state of the box and the cup have texts. The other states have none on
        // purpose, for the check of an empty tooltip.
        f.write("data/texts/Localization.xml", "<Workbook><Worksheet><Table><Row><Cell><Data>inventory_box_s02</Data></Cell>"
                                               "<Cell><Data>Half-open box</Data></Cell></Row><Row><Cell><Data>inventory_cup"
                                               "</Data></Cell><Cell><Data>Cup</Data></Cell></Row></Table></Worksheet></Workbook>");
        // The shared frame's scene is listed only when framed is set; its files are written either
        // way but stay out of the set without this line.
        f.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/common/inventory_plus/inventory_plus\n"
                                     "data/c/common/inventory_scene/inventory_scene\ndata/c/scenes/hall/hall\n"
                                     "data/c/inventory/box/box\ndata/c/inventory/jar/jar\n" +
                                     std::string(framed ? "data/c/common/inventory_frame/inventory_frame\n" : ""));
        // The plain items' frame: a yellow 60 x 60 back and a magenta 20 x 20 counter plate.
        f.write("data/c/common/inventory_frame/inventory_frame.scene",
                "O ROOT\nW 40\nH 40\nO frame_b:yellow.png\nI yellow.png\nW 60\nH 60\n"
                "O frame_c:magenta.png\nI magenta.png\nW 20\nH 20\nC back\nc frame_b\nC count\nc frame_c\n");
        f.write("data/c/common/hud/hud.scene",
                "O inventory_background\nW 320\nH 40\nX 1\nK 0 160\nY 1\nK 0 220\nZ 1\nK 0 10\n"
                "O ap_back:red.png\nI red.png\nW 60\nH 60\nX 1\nK 0 -100\n"
                "O ap_front:blue.png\nI blue.png\nW 20\nH 20\nX 1\nK 0 -100\n"
                "C inventory_aparatus_back\nc ap_back\nC inventory_aparatus_front\nc ap_front\n"
                "O _hud_inventory_left\nW 20\nH 20\nX 1\nK 0 20\nY 1\nK 0 150\n"
                "O _hud_inventory_right\nW 20\nH 20\nX 1\nK 0 300\nY 1\nK 0 150\n");
        // Without plusTemplate only the ROOT element is left out. The scene itself and its three
        // groups remain, so the missing ROOT is the one thing that differs.
        f.write("data/c/common/inventory_plus/inventory_plus.scene",
                std::string(plusTemplate ? "O ROOT\nW 40\nH 40\n" : "") + "O frame_back:green.png\nI green.png\nW 60\nH 60\n"
                "O frame_active:white.png\nI white.png\nW 10\nH 10\nO frame_inactive:white.png\nI white.png\nW 10\nH 10\n"
                "C back\nc frame_back\nC front_active\nc frame_active\nC front_inactive\nc frame_inactive\n");
        f.write("data/c/common/inventory_scene/inventory_scene.scene", inventoryScene);
        f.write("data/c/scenes/hall/hall.scene", "O drawer\nW 40\nH 40\nX 1\nK 0 100\nY 1\nK 0 100\n");
        // The lines ending in _s01, _s02 and so on join into one plus item with several states, a
        // word after the colon chooses another kind, and the bare cup is a plain item.
        f.write("data/c/inventory/inventory.cfg", "box_s01\nbox_s02\nbox_s03\njar_s02\njar_s05\nlens:aparatus\nlamp:group\ncup\n");
        f.write("data/c/inventory/inventory_num.cfg", counts);
        f.write("data/c/inventory/box/box.scene", "");
        f.write("data/c/inventory/box/box.script",
                "fun on_click_item {\n print clicked\n}\nfun always_check {\n print check\n}\n");
        f.write("data/c/inventory/jar/jar.scene", "");
        // The pictures are single opaque colours, so a pixel read back tells what was drawn there.
        // The box's own pictures stay at 0x40 in their one channel, far below the 200 that
        // extent() asks for, and so never count as a frame's colour.
        for (auto [path, colour] : {std::pair{"data/c/common/hud/red.png", 0xFFFF0000u},
                                    std::pair{"data/c/common/hud/blue.png", 0xFF0000FFu},
                                    std::pair{"data/c/common/inventory_plus/green.png", 0xFF00FF00u},
                                    std::pair{"data/c/common/inventory_plus/white.png", 0xFFFFFFFFu},
                                    std::pair{"data/c/common/inventory_scene/white.png", 0xFFFFFFFFu},
                                    std::pair{"data/c/common/inventory_frame/yellow.png", 0xFFFFFF00u},
                                    std::pair{"data/c/common/inventory_frame/magenta.png", 0xFFFF00FFu},
                                    std::pair{"data/c/inventory/cup.png", 0xFFFFFFFFu},
                                    std::pair{"data/c/inventory/box_s01.png", 0xFF400000u},
                                    std::pair{"data/c/inventory/box_s02.png", 0xFF004000u},
                                    std::pair{"data/c/inventory/box_s03.png", 0xFF000040u}}) {
            f.write(path, "");
            ASSERT_TRUE(KPngWriter::writeFile(path, 64, 64, solid(colour).data()));
        }
        f.startEngine();
        content = &f.current();
        // The scene is entered before any test acts. The limit of 200 ticks keeps a transition
        // that never ends from hanging the run.
        for (int i = 0; i < 200 && content->transitionState != kTransitionNone; ++i)
            content->tick();
        // The callback is set after loading, so reports made while the engine starts are not
        // gathered; a test that wants them must cause them again.
        content->engine()->messageCallback = recordReport;
        // Reading the printed lines also empties them, which drops whatever the start has printed.
        f.printed();
    }
    HoInventoryItem& item(const char* name) {
        HoInventoryItem* found = content->inventory().findItemNamed(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    HoPlusInventoryItem& box() { return *HoPlusInventoryItem::of(&item("box")); }
    // Picks the item and keeps the bar shown without its slide.
    void pickIntoOpenBar(HoInventoryItem& picked) {
        pointer.moveTo(300, 10); // away from the bar: nothing hovered, no hover zoom
        // The item must be picked before the bar is opened and ticked, since the ticks that follow
        // lay out the picked items.
        picked.pick(1, 0);
        content->scenes().gameScene()->findOrCreateVariable("#e_override_inventory_anim")->value->setNumber(1);
        content->inventory().setSlideState(2);
        // These ticks let the bar place the item and load its pictures; callers use its position,
        // size and figures straight afterwards.
        for (int i = 0; i < 5; ++i)
            content->tick();
    }
    // One tick with a left click over the middle of the item.
    void clickOn(const HoInventoryItem& target) { clickAt(target.x + target.width / 2, target.y + 10); }
    // The button counts as pressed and held for one tick, and held is released afterwards so that
    // later ticks see no button kept down. The position is given in window pixels and is set
    // before the tick that reads it.
    void clickAt(float x, float y) {
        pointer.moveTo(x, y);
        HoInputState& keys = content->engine()->input;
        keys.buttonPressed[0] = keys.buttonHeld[0] = true;
        content->tick();
        keys.buttonHeld[0] = false;
    }
    // Returns null when the scene is not open. The result points into an entry owned by the list,
    // which a tick may change, so the tests look it up again after ticking.
    const EMiniSceneInfo* record(const HoScene* scene) const {
        for (const auto& open : content->miniScenes().bottom())
            if (open->scene == scene)
                return open.get();
        return nullptr;
    }
    // Draws only the item on black and reads the frame back.
    std::vector<uint8_t> drawAlone(HoInventoryItem& drawn) {
        pointer.window().setClearColor(0, 0, 0, 1);
        pointer.window().clear();
        // Full alphas take the bar's fading out of the picture, so the colours read back are those
        // of the files.
        drawn.edgeAlpha = drawn.fadeAlpha = 1;
        drawn.render(0.3f);
        // Drawing is gathered in a batch, so it must be flushed before the pixels are read or the
        // frame could still be black.
        content->engine()->flushBatch();
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(pointer.window().readPixels(rgba, width, height));
        // Callers find a pixel with a fixed row length of 320, which holds only for this width.
        EXPECT_EQ(width, 320);
        return rgba;
    }
    // How many pixels of row y are mostly the channel (0 red, 1 green, 2 blue).
    static int extent(const std::vector<uint8_t>& rgba, int y, int channel) {
        int count = 0;
        for (int x = 0; x < 320; ++x) {
            const uint8_t* pixel = &rgba[(size_t(y) * 320 + size_t(x)) * 4];
            // Both other channels must be low, so a mixed colour does not count: yellow (255, 255,
            // 0) is neither red nor green here, and white is none of the three.
            count += pixel[channel] > 200 && pixel[(channel + 1) % 3] < 60 && pixel[(channel + 2) % 3] < 60;
        }
        return count;
    }

    PointerFixture pointer;
    bool plusTemplate = true; // false: "inventory_plus" has no ROOT
    // Being optional lets start() replace the whole game. It is declared after the pointer fixture
    // and so is destroyed before it, which means the engine goes while its window still exists.
    std::optional<ContentFixture> fixture;
    HoContent* content = nullptr;
};

} // namespace

TEST_F(ItemKindsTest, ListLinesMakeTheSubclassesOfTheirKinds) {
    start();
    EXPECT_NE(HoPlusInventoryItem::of(&item("box")), nullptr);
    // The close-up is found by the item's name without its state ending, here the scene "box" from
    // scenes.cfg.
    EXPECT_EQ(box().itemScene, content->scenes().findScene("box"));
    EXPECT_EQ(box().stateNumbers, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_NE(dynamic_cast<HoAparatusInventoryItem*>(&item("lens")), nullptr);
    EXPECT_NE(dynamic_cast<HoGroupInventoryItem*>(&item("lamp")), nullptr);
    EXPECT_FLOAT_EQ(box().hoverPointerValue.number(), 1) << "plus items default to pointer 1";
    // An item can also be made without a list line. No scene is called "cup", so it gets no
    // close-up.
    HoPlusInventoryItem direct(content, "cup_s07");
    EXPECT_STREQ(direct.name, "cup") << "the state ending is not part of the name";
    EXPECT_EQ(direct.itemScene, nullptr);
}

TEST_F(ItemKindsTest, AHoveredPlusItemIsNamedByTheStateItShows) {
    start();
    // States count from 0 and the text keys from 1: state 1 of the box reads inventory_box_s02.
    // State 0 would need inventory_box_s01, which has no text, so the tooltip is empty. The cup
    // has no states and uses inventory_cup.
    const struct {
        const char* item;
        int32_t state;
        const char* expected;
    } rows[] = {{"box", 1, "Half-open box"}, {"box", 0, ""}, {"cup", 0, "Cup"}};
    for (const auto& row : rows) {
        HoInventoryItem& hovered = item(row.item);
        if (HoPlusInventoryItem* plus = HoPlusInventoryItem::of(&hovered))
            plus->currentState = row.state;
        // The hover is set directly, without moving the pointer, so the result rests on the item
        // and its state alone.
        content->inventory().setHover(&hovered, nullptr);
        // The tooltip of the row before is dropped, or the empty one expected in the second row
        // could not be told from a stale text.
        content->tooltips().reset();
        content->pointer().drawPointer();
        EXPECT_EQ(content->tooltips().text(), row.expected) << row.item << " " << row.state;
    }
    content->inventory().clearHover();
}

TEST_F(ItemKindsTest, AClickOnAPlusItemOpensItsCloseUpAndASecondClickClosesIt) {
    start();
    HoPlusInventoryItem& plus = box();
    pickIntoOpenBar(plus);
    clickOn(plus);
    // The general take hook runs first and the item's own on_click_item after it, although the
    // item does not stay in the hand.
    EXPECT_EQ(fixture->printed(), (Lines{"took", "clicked"}));
    EXPECT_EQ(content->input().record().heldItem, nullptr) << "opening clears the selection";
    const EMiniSceneInfo* open = record(plus.itemScene);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->state, EMiniSceneInfo::kOpening);
    // The opening has to be over before the second click, which is then meant for an open close-up
    // and closes it.
    for (int i = 0; i < 100; ++i)
        content->tick();
    clickOn(plus);
    open = record(plus.itemScene);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->state, EMiniSceneInfo::kClosing);
}

TEST_F(ItemKindsTest, APlusItemsCloseUpOpensFromTheItemsPlaceInTheBar) {
    start();
    HoPlusInventoryItem& plus = box();
    pickIntoOpenBar(plus);
    HoScene* closeUp = plus.itemScene;
    closeUp->findOrCreateVariable("#scene_transition")->value->setNumber(1);
    // With an opening time of 0.02, the single updateMiniScenes call below brings the progress to
    // exactly one half.
    closeUp->findOrCreateVariable("#open_time")->value->setNumber(0.02f);
    clickOn(plus);
    ASSERT_NE(record(closeUp), nullptr);
    content->miniScenes().updateMiniScenes();
    ASSERT_FLOAT_EQ(record(closeUp)->progress, 0.5f);
    // Halfway from the mirror of the item's centre to the screen's centre (320 x 240).
    const float gx = plus.x + plus.width / 2, gy = plus.y + plus.height / 2;
    // If the item sat at the screen's centre, its mirror would fall on the same point and the
    // checks below would pass without any movement.
    ASSERT_GT(gy, 140) << "the bar lies low, away from the screen's centre";
    // For an item centred at x = 100 the mirror is 320 - 100 = 220, and halfway from there to 160
    // is 190.
    EXPECT_FLOAT_EQ(closeUp->camera.zoomCenterX, (320 - gx) + (160 - (320 - gx)) * 0.5f);
    EXPECT_FLOAT_EQ(closeUp->camera.zoomCenterY, (240 - gy) + (120 - (240 - gy)) * 0.5f);
}

TEST_F(ItemKindsTest, TheBarHoversItsItemsAndAClickTakesOrPutsDownThePickedOne) {
    start();
    HoInventoryItem& cup = item("cup");
    pickIntoOpenBar(cup);
    const HoInventoryBar& bar = content->inventory().bar();
    HoSceneInputRecord& in = content->input().record();
    // The pointer rests on the item without a button, so hovering is checked apart from taking.
    pointer.moveTo(cup.x + cup.width / 2, cup.y + 10);
    content->tick();
    EXPECT_EQ(bar.hoveredItem, &cup);
    EXPECT_EQ(bar.clickableItem, &cup);
    EXPECT_TRUE(bar.pointerOverItem);
    // Emptied here so that the next check sees just the lines of the click.
    fixture->printed();
    clickOn(cup);
    EXPECT_EQ(in.heldItem, &cup);
    EXPECT_EQ(fixture->printed(), Lines{"took"});
    clickOn(cup);
    EXPECT_EQ(in.heldItem, nullptr) << "a second click puts it down";
    ESceneElement* drawer = content->scenes().findScene("hall")->findElement("drawer");
    // Gives the input record a carried element, which taking the cup must then clear: the two are
    // not held at once.
    drawer->take();
    clickOn(cup);
    EXPECT_EQ(in.heldItem, &cup);
    EXPECT_EQ(in.carriedElement, nullptr) << "taking an item puts the carried element back";
    // While a flight of it is under way the item is hovered but cannot be taken: the click
    // hits nothing to take and puts the held item down.
    ++cup.flightsInProgress;
    clickOn(cup);
    EXPECT_EQ(bar.hoveredItem, &cup);
    EXPECT_EQ(bar.clickableItem, nullptr);
    EXPECT_EQ(in.heldItem, nullptr);
    --cup.flightsInProgress;
    // The bar takes no input over a hidden-object scene or when the active scene blocks it.
    HoScene* hall = content->scenes().mainScene();
    // Pass 0 makes the hall a hidden-object scene and pass 1 sets the blocking variable. In either
    // pass the other reason is off, so each is shown to be enough alone. Nothing is held
    // beforehand, so an empty hand after the click means that the cup was not taken.
    for (int blocker = 0; blocker < 2; ++blocker) {
        SCOPED_TRACE(blocker);
        hall->isHo = blocker == 0;
        hall->findOrCreateVariable("#block_inventory_item_input")->value->setNumber(blocker == 1 ? 1 : 0);
        clickOn(cup);
        EXPECT_EQ(bar.hoveredItem, nullptr);
        EXPECT_EQ(in.heldItem, nullptr);
    }
    hall->isHo = false;
}

TEST_F(ItemKindsTest, TheScrollArrowsMoveTheBarOneSlotAndTellTheEnds) {
    // Three items with two visible slots leave 3 - 2 = 1 step to scroll, so the first visible item
    // is either 0 or 1 and one click reaches an end.
    start(kLampScene, "", false, "hud.inventory.visible_items=2\n");
    for (const char* name : {"lens", "lamp"})
        item(name).pick(1, 0);
    pickIntoOpenBar(item("cup"));
    const HoInventoryBar& bar = content->inventory().bar();
    ASSERT_EQ(bar.items.count(), 3);
    // Picking may have moved the bar, so the test puts it at its first position before counting
    // the clicks.
    content->inventory().scrollTo(0);
    // Gives the scrolling time to finish, so that the next click meets a bar at rest with its
    // arrows shown or hidden for the new position.
    auto settle = [this] {
        for (int i = 0; i < 100; ++i)
            content->tick();
    };
    settle();
    ESceneElement* arrows[] = {content->interfaceBindings().hudInventoryLeft(), content->interfaceBindings().hudInventoryRight()};
    ASSERT_NE(arrows[0], nullptr);
    ASSERT_NE(arrows[1], nullptr);
    for (ESceneElement* arrow : arrows)
        arrow->isTextInput = true; // clickable in every input pass
    fixture->printed();
    // The rows depend on their order, each starting where the one before left the bar. A click at
    // x = 300 hits the right arrow and one at x = 20 the left. The repeated clicks find the arrow
    // gone at that end, so nothing moves and no hook runs.
    const struct {
        float x;
        int32_t firstVisible;
        Lines printed;
    } clicks[] = {
        {300, 1, {"scroll", "scroll end"}},
        {300, 1, {}}, // at the end the right arrow is hidden
        {20, 0, {"scroll", "scroll begin"}},
        {20, 0, {}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.x);
        clickAt(c.x, 150);
        EXPECT_EQ(bar.firstVisible, c.firstVisible);
        EXPECT_EQ(fixture->printed(), c.printed);
        settle();
    }
}

TEST_F(ItemKindsTest, DisableSceneMakesAPlusItemAPlainOneToTake) {
    start();
    HoPlusInventoryItem& plus = box();
    pickIntoOpenBar(plus);
    plus.disableSceneValue.setNumber(1);
    // The pointer kind follows the value only at the next update: 4 for an item to take, and back
    // to 1 once the close-up is allowed again.
    plus.update();
    EXPECT_FLOAT_EQ(plus.hoverPointerValue.number(), 4);
    clickOn(plus);
    // The item's on_click_item does not run here, unlike a click that opens the close-up.
    EXPECT_EQ(fixture->printed(), (Lines{"took"}));
    EXPECT_EQ(content->input().record().heldItem, &plus);
    EXPECT_EQ(record(plus.itemScene), nullptr);
    plus.disableSceneValue.setNumber(0);
    plus.update();
    EXPECT_FLOAT_EQ(plus.hoverPointerValue.number(), 1);
}

TEST_F(ItemKindsTest, TheStateChoosesThePictureWithinTheStatesLoaded) {
    start();
    HoPlusInventoryItem& plus = box();
    pickIntoOpenBar(plus);
    ASSERT_TRUE(plus.loaded);
    ASSERT_EQ(plus.stateImages.size(), 3u);
    // The state is cut to a whole number and then held within the pictures loaded: 1.7 shows
    // picture 1, 5 is brought down to the last one, 2, and -2 up to 0.
    const struct {
        float state;
        size_t shown;
    } rows[] = {{0, 0}, {1.7f, 1}, {2, 2}, {5, 2}, {-2, 0}};
    for (const auto& row : rows) {
        plus.stateValue.setNumber(row.state);
        plus.update();
        EXPECT_EQ(plus.image, plus.stateImages[row.shown]) << "state " << row.state;
    }
    plus.stateValue.setText("open");
    plus.update();
    EXPECT_EQ(plus.image, plus.stateImages[0]) << "a state that is no number";

    // States 2 and 5: the pictures 1 and 2 are loaded, the file list names 2 and 5.
    HoPlusInventoryItem* jar = HoPlusInventoryItem::of(&item("jar"));
    ASSERT_NE(jar, nullptr);
    pickIntoOpenBar(*jar);
    ASSERT_EQ(jar->stateImages.size(), 2u);
    std::vector<std::string> loadedNames, listed;
    for (HoTexture* picture : jar->stateImages)
        loadedNames.push_back(picture->name);
    std::vector<const char*> files;
    jar->collectFiles(files);
    // The list holds bare character pointers, so it is copied into strings to compare the names
    // and not their addresses.
    listed.assign(files.begin(), files.end());
    EXPECT_EQ(loadedNames, (Lines{"data/c/inventory/jar_s01.png", "data/c/inventory/jar_s02.png"}));
    EXPECT_EQ(listed, (Lines{"data/c/inventory/jar_s02.png", "data/c/inventory/jar_s05.png"}));
}

TEST_F(ItemKindsTest, TheTemplateFramesThePlusItemUnlessDisabled) {
    start();
    HoPlusInventoryItem& plus = box();
    pickIntoOpenBar(plus);
    ASSERT_NE(plus.templateBackFigure, nullptr);
    ASSERT_EQ(plus.templateBackFigure->children.size(), 1u);
    // The 60 x 60 back of a 40 x 40 ROOT is half as wide again as the item.
    EXPECT_FLOAT_EQ(plus.templateBackFigure->children[0]->width, plus.width * 1.5f);
    // A row through the middle of the item crosses both the picture and the frame on either side
    // of it.
    const int row = int(plus.y + plus.height / 2);
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disable_template 1" : "framed");
        plus.disableTemplateValue.setNumber(disabled ? 1 : 0);
        // The template figure's own clock shows whether update() stepped it, which it must not do
        // while the template is disabled.
        const float clock = plus.templateBackFigure->children[0]->frameTime;
        plus.update();
        EXPECT_EQ(plus.templateBackFigure->children[0]->frameTime != clock, !disabled) << "the frame takes its step";
        // Any zoom left by the update would widen the picture and hide more of the frame, so it is
        // removed before measuring.
        plus.zoom = 0;
        const std::vector<uint8_t> frame = drawAlone(plus);
        // The frame is 1.5 times the item's width and the picture covers the middle, so half a
        // width of green remains: for an item 40 wide, 60 - 40 = 20 pixels, with 3 allowed for
        // rounding at the edges.
        EXPECT_NEAR(extent(frame, row, 1), disabled ? 0 : int(plus.width * 0.5f), 3) << "green beside the picture";
    }
}

// Without its template a plus item stays unseen in the bar, and so do its close-up's pictures,
// which load with it: the log says why, once.
TEST_F(ItemKindsTest, APlusItemWithoutItsTemplateIsToldOnce) {
    // Must come before start(), which writes the template scene according to it.
    plusTemplate = false;
    start();
    // Cleared after the start, so the log holds only what picking and showing the item adds.
    KLog::clear();
    HoPlusInventoryItem& plus = box();
    pickIntoOpenBar(plus);
    // Further ticks with the item still unloaded would repeat the message if it were written at
    // each attempt.
    for (int i = 0; i < 20; ++i)
        content->tick();
    EXPECT_FALSE(plus.loaded);
    std::istringstream log(KLog::contents());
    Lines told;
    // Lines without an error are passed over, and whatever stands before the word "Error" is cut
    // off, so the comparison does not depend on how the log begins its lines.
    for (std::string line; std::getline(log, line);)
        if (line.find("Error") != std::string::npos)
            told.push_back(line.substr(line.find("Error")));
    EXPECT_EQ(told, (Lines{"Error in data/c/inventory/inventory.cfg: item box has a close-up, so it is framed by the "
                           "scene inventory_plus, which the set's scenes.cfg lacks or which has no element ROOT: the "
                           "item is not drawn in the bar and its close-up shows no pictures"}));
}

TEST_F(ItemKindsTest, AlwaysCheckRunsEveryTenthStep) {
    start();
    HoPlusInventoryItem& plus = box();
    std::vector<uint32_t> checkedAt;
    // The item is stepped directly, without ticks, so one pass is one step. Reading printed()
    // empties it, and a later pass therefore does not see an old line again.
    for (int i = 0; i < 35; ++i) {
        plus.update();
        if (!fixture->printed().empty())
            checkedAt.push_back(plus.steps);
    }
    EXPECT_EQ(checkedAt, (std::vector<uint32_t>{10, 20, 30}));
}

TEST_F(ItemKindsTest, PlusValuesGoThroughBothSaveForms) {
    start();
    HoPlusInventoryItem& source = box();
    source.pick(1, 0);
    source.stateValue.setNumber(2);
    source.markActiveValue.setNumber(1);
    source.disableSceneValue.setNumber(1);
    source.disableTemplateValue.setNumber(1);
    // Used for both save forms. The four values are named by member pointers so that they get the
    // same comparison, and the picked flag stands for the fields saved by the base class.
    auto expectCopied = [&](HoPlusInventoryItem& copy) {
        for (auto cell : {&HoPlusInventoryItem::stateValue, &HoPlusInventoryItem::markActiveValue,
                          &HoPlusInventoryItem::disableSceneValue, &HoPlusInventoryItem::disableTemplateValue})
            EXPECT_FLOAT_EQ((copy.*cell).number(), (source.*cell).number());
        EXPECT_TRUE(copy.isPicked()) << "the base fields follow";
    };

    // The values are read into another item, not picked and with its values untouched, so what it
    // holds afterwards can have come only from the archive.
    HoPlusInventoryItem* jar = HoPlusInventoryItem::of(&item("jar"));
    HoBinaryArchive writer(nullptr);
    ASSERT_TRUE(writer.beginWrite());
    ASSERT_TRUE(source.serializeBinary(writer));
    HoBinaryArchive reader(nullptr);
    ASSERT_TRUE(reader.openReadBytes(writer.bytes()));
    ASSERT_TRUE(jar->serializeBinary(reader));
    expectCopied(*jar);
    // Cut inside the plus item's own values.
    HoBinaryArchive header(nullptr);
    // An archive that has only begun writing shows how long the header is. Two bytes more end
    // within the first value after it, and reading must then fail and not pass with half a value.
    ASSERT_TRUE(header.beginWrite());
    HoBinaryArchive cut(nullptr);
    ASSERT_TRUE(cut.openReadBytes(writer.bytes().substr(0, header.bytes().size() + 2)));
    EXPECT_FALSE(jar->serializeBinary(cut));

    testsupport::TempDir dir;
    HoXmlArchive xmlWriter(nullptr);
    xmlWriter.beginSave(dir.path().string());
    xmlWriter.setCurrentNode(xmlWriter.globalDocument().append_child("Game"));
    ASSERT_TRUE(xmlWriter.serializeInventoryItem(source, source.name));
    HoPlusInventoryItem direct(content, "cup");
    HoXmlArchive xmlReader(nullptr);
    // The document is copied in memory, so the test covers the values' way through the XML nodes
    // and not the reading of a file.
    xmlReader.globalDocument().reset(xmlWriter.globalDocument());
    xmlReader.setCurrentNode(xmlReader.globalDocument().child("Game").child("item"));
    ASSERT_TRUE(xmlReader.serializeInventoryItem(direct, direct.name));
    expectCopied(direct);
}

TEST_F(ItemKindsTest, TheHintSearchSeesAPickedUnusedPlusItemsCloseUp) {
    start();
    HoPlusInventoryItem& plus = box();
    // A scene is given to the hint search only while the item is picked, not yet used and its
    // close-up not disabled. The steps below change one of these at a time.
    EXPECT_EQ(HoPlusInventoryItem::pendingHintScene(&plus), nullptr) << "not picked";
    plus.pick(1, 0);
    EXPECT_EQ(HoPlusInventoryItem::pendingHintScene(&plus), plus.itemScene);
    EXPECT_FALSE(HoPlusInventoryItem::refusesItemHint(&plus));
    // No update() is needed in between: the hint functions read the value itself.
    plus.disableSceneValue.setNumber(1);
    EXPECT_EQ(HoPlusInventoryItem::pendingHintScene(&plus), nullptr) << "opens no scene";
    EXPECT_TRUE(HoPlusInventoryItem::refusesItemHint(&plus));
    plus.disableSceneValue.setNumber(0);
    plus.use(1);
    EXPECT_TRUE(plus.isUsed());
    EXPECT_EQ(HoPlusInventoryItem::pendingHintScene(&plus), nullptr) << "used";
    // For an item of another kind both functions answer plainly, with no scene and no refusal, so
    // a caller need not test the kind first.
    item("lens").pick(1, 0);
    EXPECT_EQ(HoPlusInventoryItem::pendingHintScene(&item("lens")), nullptr);
    EXPECT_FALSE(HoPlusInventoryItem::refusesItemHint(&item("lens")));
}

TEST_F(ItemKindsTest, AparatusGroupsKeepTheirSizeWhateverTheZoom) {
    start();
    HoInventoryItem& lens = item("lens");
    pickIntoOpenBar(lens);
    const int row = int(lens.y + lens.height / 2);
    std::vector<int> red, blue;
    // Zoom 0 gives the sizes and zoom 1 must repeat them exactly.
    for (float zoom : {0.0f, 1.0f}) {
        lens.zoom = zoom;
        const std::vector<uint8_t> frame = drawAlone(lens);
        red.push_back(extent(frame, row, 0));
        blue.push_back(extent(frame, row, 2));
    }
    // Across the middle row the red back shows only where the front does not cover it: 60 - 20 =
    // 40 pixels.
    EXPECT_NEAR(red[0], 40, 2) << "the 60-pixel back around the 20-pixel front";
    EXPECT_NEAR(blue[0], 20, 2);
    EXPECT_EQ(red[1], red[0]);
    EXPECT_EQ(blue[1], blue[0]);
}

TEST_F(ItemKindsTest, GroupItemsCheckTheirGroupsAndReportWhatIsWrong) {
    // The report is compared letter by letter, so this text must change together with the one the
    // item writes. The %s is replaced by the name of the member at fault.
    const std::string second =
        "ERROR: Inventory group item lamp: Element %s mora biti linkovan za root element u grupi ili neki drugi "
        "plen koji je linkovan za root";
    auto secondFor = [&](const std::string& member) {
        std::string text = second;
        return text.replace(text.find("%s"), 2, member);
    };
    // Part groups: lamp_01 with a member two levels below its root; lamp_03 with a direct child.
    const std::string deepPart = "O r1:white.png\nI white.png\nW 8\nH 8\nO a1\nP r1\nO b1\nP a1\n"
                                 "C lamp_01\nc lamp_root_01\nc a1\nc b1\n";
    // Here the root exists, but b1 hangs on a1 and not on the root. A part group wants its members
    // directly below the root, while the main group accepts any depth that ends there.
    const std::string renamedRoot = "O lamp_root_01\nW 8\nH 8\nO a1\nP lamp_root_01\nO b1\nP a1\n"
                                    "C lamp_01\nc lamp_root_01\nc a1\nc b1\n";
    // Part 2 is left out on purpose: a gap in the numbers is skipped without a report, and the
    // parts 1 and 3 make two groups.
    const std::string parts13 = "O lamp_root_01\nW 8\nH 8\nO a1\nP lamp_root_01\nC lamp_01\nc lamp_root_01\nc a1\n"
                                "O lamp_root_03\nW 8\nH 8\nC lamp_03\nc lamp_root_03\n";
    // The counts line says how many parts to look for, and multi tells whether any part group was
    // found. With "lamp=2" and no such group the item falls back to its main group, one group and
    // not multi. The root's name in deepPart is r1, so the lamp_root_01 its group asks for is
    // missing.
    const struct {
        const char* what;
        std::string scene;
        std::string counts;
        Lines reported;
        size_t groups;
        bool multi;
    } rows[] = {
        {"members three levels below the main root", kLampScene, "", {}, 1, false},
        {"the same depth in a part group", kLampScene + renamedRoot, "lamp=2\n", {secondFor("b1")}, 1, true},
        {"a part group without its root", kLampScene + deepPart, "lamp=2\n",
         {"ERROR: Inventory group item lamp: Missing element lamp_root in group lamp"}, 1, true},
        {"no main root", "O lamp_base\nC lamp\nc lamp_base\n", "",
         {"ERROR: Inventory group item lamp: Missing element lamp_root in group lamp"}, 0, false},
        {"parts 1 and 3 of 3", kLampScene + parts13, "lamp=3\n", {}, 2, true},
        {"no part group at all", kLampScene, "lamp=2\n", {}, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        start(row.scene, row.counts);
        auto& lamp = static_cast<HoGroupInventoryItem&>(item("lamp"));
        lamp.refresh(); // again, now that the reports are recorded
        EXPECT_EQ(reports, row.reported);
        EXPECT_EQ(lamp.groups.size(), row.groups);
        EXPECT_EQ(lamp.multi, row.multi);
        // The reports add up across rows, so they are emptied before the next game is built.
        reports.clear();
    }

    // A parent cycle among the members fails the check rather than walking forever.
    start();
    auto& lamp = static_cast<HoGroupInventoryItem&>(item("lamp"));
    HoScene* layer = content->scenes().layers().inventory;
    ESceneElement* base = layer->findElement("lamp_base");
    ESceneElement* glass = layer->findElement("lamp_glass");
    ESceneElement* oldParent = base->parent.get();
    // The glass already hangs on the base, so the two now point at each other and neither leads to
    // the root.
    base->parent = glass;
    lamp.refresh();
    // The tree is put back before the checks, so the scene is taken down with the parents it was
    // loaded with.
    base->parent = oldParent;
    // The glass and the flame no longer reach the root either, yet one report is expected: the
    // check stops at the first member that fails, and the item is left without groups.
    EXPECT_EQ(reports, (Lines{secondFor("lamp_base")}));
    EXPECT_TRUE(lamp.groups.empty());
}

TEST_F(ItemKindsTest, AGroupItemIsScaledIntoItsSlotAndDrawn) {
    start();
    auto& lamp = static_cast<HoGroupInventoryItem&>(item("lamp"));
    pickIntoOpenBar(lamp);
    ASSERT_EQ(lamp.roots.size(), 1u);
    ESceneElement* root = lamp.roots[0].get();
    lamp.zoom = 0;
    lamp.update();
    EXPECT_FLOAT_EQ(root->x.number(), lamp.x + lamp.width / 2);
    // The root is 40 wide in kLampScene, so a slot 60 wide would give a scale of 1.5.
    EXPECT_FLOAT_EQ(root->sx.number(), lamp.width / 40);
    lamp.zoom = 1;
    lamp.update();
    ASSERT_GT(lamp.zoom, 0.9f) << "the layout eases the zoom back a little";
    // The zoom adds up to 30 percent: at a slot width of 40 and a zoom of 1 the scale would be
    // 1.3. The item's zoom is read after the update because the update itself changes it.
    EXPECT_FLOAT_EQ(root->sx.number(), lamp.width / 40 * (lamp.zoom * 0.3f + 1));
    // The flame hangs three levels below the root, which shows that the highlight reaches the deep
    // members too.
    EXPECT_FLOAT_EQ(content->scenes().layers().inventory->findElement("lamp_flame")->highlightLevel, lamp.zoom);
    lamp.zoom = 0;
    // Index of the red byte of the pixel in the middle of the slot, in rows of 320 pixels with
    // four bytes each.
    const size_t centre = (size_t(lamp.y + lamp.height / 2) * 320 + size_t(lamp.x + lamp.width / 2)) * 4;
    for (float rootWidth : {40.0f, 0.0f}) {
        SCOPED_TRACE(rootWidth);
        root->baseWidth = rootWidth;
        content->tick();
        if (rootWidth == 0) {
            EXPECT_FLOAT_EQ(root->sx.number(), 1) << "no division by a width of 0";
        }
        const std::vector<uint8_t> frame = drawAlone(lamp);
        EXPECT_EQ(frame[centre] > 200, rootWidth > 0) << "the white lamp over the slot, or nothing";
    }
}

TEST_F(ItemKindsTest, AHeldItemIsDrawnAtThePointerWhateverItsKind) {
    start();
    // The lamp has no picture of its own: its group goes with the pointer.
    for (const char* name : {"cup", "lamp"}) {
        SCOPED_TRACE(name);
        HoInventoryItem& held = item(name);
        pickIntoOpenBar(held);
        clickOn(held);
        ASSERT_EQ(content->input().record().heldItem, &held);
        // The point lies above the bar, and the hall has no picture there, so white at this place
        // can only be the held item.
        pointer.moveTo(200, 80);
        content->tick();
        content->tick();
        pointer.window().setClearColor(0, 0, 0, 1);
        pointer.window().clear();
        content->render();
        content->engine()->flushBatch();
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(pointer.window().readPixels(rgba, width, height));
        EXPECT_GT(rgba[(size_t(80) * size_t(width) + 200) * 4], 200) << "white under the pointer";
        // A second click puts the item down, so the next kind starts with an empty hand.
        clickOn(held);
        ASSERT_EQ(content->input().record().heldItem, nullptr);
    }
}

TEST_F(ItemKindsTest, PlainItemsDrawInsideTheFrameAndItsCounterPlate) {
    start(kLampScene, "", true);
    HoInventoryItem& cup = item("cup");
    pickIntoOpenBar(cup);
    ASSERT_NE(cup.backFigure, nullptr);
    ASSERT_NE(cup.countFigure, nullptr);
    // Names a colour by its bright channels: the yellow frame reads "RG-", the magenta plate "R-B"
    // and the white picture "RGB".
    auto colour = [](const std::vector<uint8_t>& rgba, float x, float y) {
        const uint8_t* pixel = &rgba[(size_t(y) * 320 + size_t(x)) * 4];
        return std::string(1, pixel[0] > 200 ? 'R' : '-') + (pixel[1] > 200 ? 'G' : '-') + (pixel[2] > 200 ? 'B' : '-');
    };
    for (float total : {1.0f, 2.0f}) {
        SCOPED_TRACE(total);
        cup.totalCountValue.setNumber(total);
        const std::vector<uint8_t> frame = drawAlone(cup);
        // The frame is half as wide again as the item, so it reaches a quarter of the width past
        // either side: 10 pixels for an item 40 wide, of which this point is at 5.
        EXPECT_EQ(colour(frame, cup.x + cup.width + 5, cup.y + 10), "RG-") << "the back beyond the picture";
        EXPECT_EQ(colour(frame, cup.x + cup.width / 2, cup.y + 10), "RGB") << "the picture over the back";
        // The counter plate, centred where the counter text goes, only when more than one exists.
        EXPECT_EQ(colour(frame, cup.x + cup.width - 3, cup.y + cup.height - 31), total > 1.5f ? "R-B" : "RGB");
    }
    // Unloading must let go of the frame's figure and of the scene it came from, so that neither
    // is used after the item has left the bar.
    cup.unload();
    EXPECT_EQ(cup.backFigure, nullptr);
    EXPECT_EQ(cup.frameScene, nullptr);
}

TEST_F(ItemKindsTest, TheBarCountsAnItemOnlyWhenTwoOrMoreExist) {
    // The bar is low on the small screen: the counter moves up onto the picture.
    start(kLampScene, "", false, "hud.inventory.font=1\nhud.inventory.num.counter.y=-40\n", true);
    // Font pages as pictures the test machine can load.
    content->engine()->useFont(1, false);
    content->engine()->fonts->generate(2, false);
    content->engine()->useFont(1, true);
    ASSERT_NE(content->engine()->getFont(1), nullptr);
    HoInventoryItem& cup = item("cup");
    pickIntoOpenBar(cup);
    // These two numbers make the text "2/3"; whether it is shown at all depends on the total
    // alone.
    cup.countValue.setNumber(2);
    cup.maxCountValue.setNumber(3);
    // Draws just the hud layer for a given total and returns its pixels, so that two frames differ
    // only by what the total changes.
    auto bar = [&](float total) {
        cup.totalCountValue.setNumber(total);
        pointer.window().setClearColor(0, 0, 0, 1);
        pointer.window().clear();
        content->scenes().layers().hud->render(1);
        content->engine()->flushBatch();
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(pointer.window().readPixels(rgba, width, height));
        return rgba;
    };
    // The frame with a total of 1 has no counter and serves as the picture to compare with.
    const std::vector<uint8_t> single = bar(1);
    // The counter's spot: its top middle.
    const float fontHeight = float(content->engine()->getFont(1)->getHeight());
    // The last -40 is the hud.inventory.num.counter.y given to start(), so the two must be changed
    // together.
    const float spotX = cup.x + cup.width - 3, spotY = cup.y + cup.height + fontHeight / 2 - 23 - 40;
    // 1.4 rounds to 1 and shows no counter, while 1.5 is the smallest total that rounds to 2.
    for (float total : {1.4f, 1.5f, 3.0f}) {
        SCOPED_TRACE(total);
        const std::vector<uint8_t> frame = bar(total);
        int changed = 0, outside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const size_t at = (size_t(y) * 320 + size_t(x)) * 4;
                // Three bytes are compared, the colour without the alpha.
                if (std::equal(&frame[at], &frame[at] + 3, &single[at]))
                    continue;
                ++changed;
                // A changed pixel may lie up to 30 pixels to either side of the spot and within
                // the font's height, with 2 pixels to spare above and below.
                outside += std::fabs(float(x) - spotX) > 30 || float(y) < spotY - 2 || float(y) > spotY + fontHeight + 2;
            }
        EXPECT_EQ(changed > 0, total >= 1.5f) << "\"2/3\" only for totals that round to 2 or more";
        EXPECT_EQ(outside, 0) << "nothing else changes";
    }
}
