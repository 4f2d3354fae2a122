/*
 * Checks what the mouse pointer shows and does over a scene: its shape and alpha, tooltips, missed
 * clicks with a held item, carried elements and cursor files. The plain tests fill in the input
 * record by hand and ask the pointer or input code for its decision, so no real mouse path is
 * needed. The drawing tests extend the same small game with solid coloured pictures, render a
 * frame and compare single pixels with positions worked out from the scene files. Since a test
 * changes the shared record, it clears or restores what it set before the next case.
 */
#include "ContentFixture.h"
#include "PointerFixture.h"
#include "support/CursorMaker.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Text/HoFontList.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Transitions/EMiniSceneInfo.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The hall under a hud whose bar background covers the lowest 40 pixels of the 320 x 240
// screen; the hall has a "drawer" and the game a "key". Only "key_miss_drawer" is localized.
class PointerTest : public ::testing::Test {
protected:
    // Built once for the whole suite, before the first engine starts.
    static void SetUpTestSuite() { buildTrigTables(); }
    // The window has to be ready before the engine starts, and the files have to be written before
    // that too. The lookups afterwards are asserted because the tests use the pointers without
    // checking them.
    void SetUp() override {
        ASSERT_TRUE(pointer.ready());
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                       "scenes.paths.inventory=inventory/\nlazy_load=1\n");
        // Prints the text key the engine passes for a failed use, which lets the miss test read
        // the choice from the log.
        fixture.write("data/game.script", "fun on_invalid_use %k {\n print invalid %k\n}\n");
        fixture.write("data/texts/Localization.xml",
                      "<Workbook><Worksheet><Table><Row><Cell><Data>key_miss_drawer</Data></Cell><Cell><Data>Not "
                      "there</Data></Cell></Row></Table></Worksheet></Workbook>");
        fixture.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/scenes/hall/hall\n");
        // The bar is 320 x 40 around (160, 220), so it covers the rows from 200 to 240 over the
        // full width.
        fixture.write("data/c/common/hud/hud.scene",
                      "O inventory_background\nW 320\nH 40\nX 1\nK 0 160\nY 1\nK 0 220\nZ 1\nK 0 10\n");
        // The drawer is 40 x 40 around (100, 100), so it reaches from 80 to 120 both ways.
        fixture.write("data/c/scenes/hall/hall.scene", "O drawer\nW 40\nH 40\nX 1\nK 0 100\nY 1\nK 0 100\n");
        fixture.write("data/c/inventory/inventory.cfg", "key\n");
        // Comes after the default files, so an override may replace any of them, and before the
        // engine reads them.
        writeMore();
        fixture.startEngine();
        content = &fixture.current();
        // The cap keeps a transition that never ends from hanging the whole suite.
        for (int i = 0; i < 200 && content->transitionState != kTransitionNone; ++i)
            content->tick();
        hall = content->scenes().findScene("hall");
        ASSERT_NE(hall, nullptr);
        drawer = hall->findElement("drawer");
        ASSERT_NE(drawer, nullptr);
        key = content->inventory().findItemNamed("key");
        ASSERT_NE(key, nullptr);
        fixture.printed();
    }
    // Files a drawing test adds before the engine starts.
    virtual void writeMore() {}
    // Returns a reference to the live record, so writing to it acts as input seen by the next
    // decision.
    HoSceneInputRecord& in() { return content->input().record(); }
    // The shape now, with input not waiting unless the test says so.
    int kind(bool waiting = false) {
        // The waiting state is set on each call, because the choice that follows reads it and a
        // value from an earlier call would otherwise carry over.
        content->tickState().setWaiting(waiting);
        content->pointer().choosePointer();
        return content->pointer().pointerKind();
    }
    // Names with "##" are variables of the game scene, not of the hall.
    void setGame(const char* name, float value) {
        content->scenes().gameScene()->findOrCreateVariable(name)->value->setNumber(value);
    }

    PointerFixture pointer;
    ContentFixture fixture;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
    ESceneElement* drawer = nullptr;
    HoInventoryItem* key = nullptr;
};

// The same, drawn: the hall under a white back, the "images" layer with the white picture and
// the tooltip plates (left red, back green, right blue), and the demo's fonts for tooltips.
class InterfaceDrawTest : public PointerTest {
protected:
    void writeMore() override {
        namespace fs = std::filesystem;
        // The demo's texts bring the fonts. Files that exist are skipped, so the small
        // localization file from SetUp survives the copy.
        fs::copy(testsupport::sourceDir() / "data/texts", fixture.folder() / "data/texts",
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        // Replaces the whole file, so the base settings are repeated here; config follows last for
        // further lines.
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                       "scenes.paths.inventory=inventory/\nlazy_load=1\nhud.tooltip.font=1\n" +
                                           config);
        fixture.write("data/c/scenes.cfg", "data/c/common/images/images\ndata/c/common/hud/hud\ndata/c/scenes/hall/hall\n");
        // Each picture is an 8 x 8 square of one colour, so the colour of a pixel tells which
        // element was drawn there.
        fixture.write("data/c/common/images/images.scene",
                      "O white:white.png\nI white.png\nW 8\nH 8\nO tooltip_left:red.png\nI red.png\nW 8\nH 8\n"
                      "O tooltip_back:green.png\nI green.png\nW 8\nH 8\nO tooltip_right:blue.png\nI blue.png\nW 8\nH 8\n");
        fixture.write("data/c/scenes/hall/hall.scene", "O back:white.png\nI white.png\nW 320\nH 240\nX 1\nK 0 160\nY 1\nK 0 "
                                                       "120\nO drawer\nW 40\nH 40\nX 1\nK 0 100\nY 1\nK 0 100\n");
        const std::pair<const char*, uint32_t> pictures[] = {{"white", 0xFFFFFFFFu}, {"red", 0xFFFF0000u},
                                                             {"green", 0xFF00FF00u}, {"blue", 0xFF0000FFu}};
        // Both scene folders get every picture, because the images layer and the hall's white back
        // each load from their own folder.
        for (const auto& [name, argb] : pictures) {
            const std::vector<uint32_t> solid(8 * 8, argb);
            for (const char* folder : {"data/c/common/images/", "data/c/scenes/hall/"})
                ASSERT_TRUE(KPngWriter::writeFile((fixture.folder() / folder / (std::string(name) + ".png")).string(),
                                                  8, 8, solid.data()));
        }
    }
    // Draws the set on black and reads the frame back.
    std::vector<uint8_t> draw() {
        // Cleared to opaque black, so a pixel that nothing covers cannot be taken for the white
        // hall.
        pointer.window().setClearColor(0, 0, 0, 1);
        pointer.window().clear();
        content->render();
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(pointer.window().readPixels(rgba, width, height));
        EXPECT_EQ(width, 320);
        return rgba;
    }
    // Four bytes a pixel in the order red, green, blue, alpha, rows counted from the top. The
    // pointer reaches into the given frame, so it is valid only while that frame lives; a
    // temporary one lasts to the end of the full expression.
    static const uint8_t* at(const std::vector<uint8_t>& rgba, int x, int y) { return &rgba[(size_t(y) * 320 + size_t(x)) * 4]; }

    std::string config;
};

} // namespace

TEST_F(PointerTest, ThePointerShowsWhatLiesUnderIt) {
    const struct {
        const char* what;
        // A pointer to member, so that each row names the field of the input record it fills and
        // one loop body serves them all.
        ESceneElement* HoSceneInputRecord::*record;
        int pointerIndex; // 255: none of its own
        bool held;
        int expected;
    } rows[] = {
        {"look", &HoSceneInputRecord::lookElement, 255, false, 1},
        {"pick", &HoSceneInputRecord::pickElement, 255, false, 4},
        {"use", &HoSceneInputRecord::useHoverElement, 255, false, 5},
        {"portal of its own index", &HoSceneInputRecord::gotoElement, 9, false, 9},
        {"use target with the key held", &HoSceneInputRecord::useTargetElement, 255, true, 5},
        {"use target with nothing held", &HoSceneInputRecord::useTargetElement, 255, false, 0},
        {"hover of its own index", &HoSceneInputRecord::hoverElement, 3, false, 3},
    };
    for (const auto& row : rows) {
        // Without this the element of the previous row would still be recorded and could decide
        // the shape.
        in().clearPointerRecords();
        in().heldItem = row.held ? key : nullptr;
        // With 255 the kind of record decides the shape; any other value in these rows is shown as
        // it is, as with the portal's 9.
        drawer->pointerIndex = uint8_t(row.pointerIndex);
        in().*row.record = drawer;
        EXPECT_EQ(kind(), row.expected) << row.what;
        EXPECT_FLOAT_EQ(content->pointer().pointerAlpha(), 1) << row.what;
    }

    // "##pointers_disabled": only the shapes 2, 3, 6 and 7 stay.
    setGame("##pointers_disabled", 1);
    // A pick normally gives 4, which is not one of the shapes that stay, so it falls back to 0;
    // the element's own 3 stays.
    in().clearPointerRecords();
    in().heldItem = nullptr;
    drawer->pointerIndex = 255;
    in().pickElement = drawer;
    EXPECT_EQ(kind(), 0);
    drawer->pointerIndex = 3;
    EXPECT_EQ(kind(), 3);
    setGame("##pointers_disabled", 0);

    // The drawer is still recorded with shape 3, so both the plain shape and the faint alpha come
    // from waiting alone.
    EXPECT_EQ(kind(true), 0) << "input waits on an animation";
    EXPECT_FLOAT_EQ(content->pointer().pointerAlpha(), 0.33f);
    // Ticks of penalty left; while it is above zero it outranks the element recorded under the
    // pointer.
    in().penaltyCountdown = 10;
    EXPECT_EQ(kind(), 14) << "over-click penalty";
    in().penaltyCountdown = 0;

    // An item in the bar: its hover pointer, faint until it can be taken.
    in().clearPointerRecords();
    // Puts one key in the bar, so that it can be hovered there.
    key->pick(1, 0);
    // The first argument is the item under the pointer, the second the one that can be taken;
    // leaving the second null gives the faint pointer.
    content->inventory().setHover(key, nullptr);
    EXPECT_EQ(kind(), 4);
    EXPECT_FLOAT_EQ(content->pointer().pointerAlpha(), 0.33f);
    content->inventory().setHover(key, key);
    EXPECT_EQ(kind(), 4);
    EXPECT_FLOAT_EQ(content->pointer().pointerAlpha(), 1);
}

TEST_F(PointerTest, TooltipsTypeAtTheirPaceAndFadeWhenTheTextGoes) {
    drawer->tooltip = "drawer_tip";
    drawer->tooltipActive.setNumber(1);
    in().lookElement = drawer;
    // Drawing the pointer is also what hands the tooltip its text, so a change on the element
    // shows only after the next call.
    content->pointer().drawPointer();
    HoTooltips& tips = content->tooltips();
    EXPECT_TRUE(tips.showing());
    EXPECT_EQ(tips.text(), "drawer_tip") << "an untranslated key shows itself";
    // Stepped directly, so the count of typed ticks is exactly 10 when the same text is handed
    // over again.
    for (int i = 0; i < 10; ++i)
        tips.step();
    content->pointer().drawPointer();
    EXPECT_EQ(tips.typingTicks(), 10) << "the same text keeps its ticks";
    // The element is still under the pointer; only its tooltip is switched off, which must start
    // the fade rather than leave the text up.
    drawer->tooltipActive.setNumber(0);
    content->pointer().drawPointer();
    EXPECT_FALSE(tips.showing());
    EXPECT_EQ(tips.fadeTicks(), 25);
    // Each content tick takes one from the fade, so 25 bring it to 0.
    for (int i = 0; i < 25; ++i)
        content->tick();
    EXPECT_EQ(tips.fadeTicks(), 0);
}

TEST_F(PointerTest, AMissClickSendsTheHeldItemBackAndNamesTheMiss) {
    key->pick(1, 0);
    const struct {
        const char* what;
        ESceneElement* clicked;
        const char* expected;
    } rows[] = {{"a use element with its own miss text", drawer, "invalid key_miss_drawer"},
                {"nothing in particular", nullptr, "invalid key_miss"}};
    for (const auto& row : rows) {
        // Clearing and then holding the key again is needed in each row, because handling the miss
        // lets go of it.
        in().clearPointerRecords();
        in().heldItem = key;
        in().outsideClick = true;
        in().useClickElement = row.clicked;
        // Called directly with the fields a click would have set. With a use element the text key
        // is built from both names, "key" and "drawer", and this is the one that is localized;
        // without one it is the general "key_miss".
        content->input().handleMissClick();
        EXPECT_EQ(fixture.printed(), Lines{row.expected}) << row.what;
        EXPECT_EQ(in().heldItem, nullptr);
        ASSERT_GT(content->flights().runningPicks().count(), 0);
        // The newest flight is the last one, and in the second row the first row's flight is still
        // running before it.
        EXPECT_EQ(content->flights().runningPicks()[content->flights().runningPicks().count() - 1]->kind, HoPickingAnimation::kBackToBar);
    }
    // Enough updates for both flights to land, after which the key must still count 1 and have
    // none in progress.
    for (int i = 0; i < 400; ++i)
        content->flights().updatePickAnimations();
    EXPECT_EQ(key->getCount(), 1) << "flying back credits nothing";
    EXPECT_EQ(key->flightsInProgress, 0);

    // On the shown bar's background a click is no miss; with the bar slid out it is.
    pointer.moveTo(160, 230);
    content->tick();
    // State 2 is the bar shown and 0 the bar slid out. The pointer stays where it is, so only the
    // state decides whether the click prints a miss.
    for (int slideState : {2, 0}) {
        content->inventory().setSlideState(slideState);
        in().clearPointerRecords();
        in().heldItem = key;
        in().outsideClick = true;
        content->input().handleMissClick();
        EXPECT_EQ(fixture.printed().size(), slideState == 2 ? 0u : 1u) << "slide state " << slideState;
    }
}

TEST_F(PointerTest, ASearchSceneSetsHowFarACarriedElementHangsFromThePointer) {
    ASSERT_EQ(content->scenes().activeScene(), hall);
    in().carriedElement = drawer;
    // The variable is named after the carried element, "#" + "drawer" + "_delta", and is read from
    // the scene.
    hall->findOrCreateVariable("#drawer_delta")->value->setNumber(12);
    for (bool search : {false, true}) {
        hall->isHo = search;
        // Both passes start from 5, so a 12 afterwards can only come from the search scene's
        // variable.
        content->pointer().setCarriedOffset(5, 5);
        content->pointer().drawPointer();
        EXPECT_FLOAT_EQ(content->pointer().carriedOffsetX(), search ? 12 : 5) << search;
        EXPECT_FLOAT_EQ(content->pointer().carriedOffsetY(), search ? 12 : 5) << search;
    }
    hall->findOrCreateVariable("#drawer_delta")->value->setNumber(0);
    // X goes back to 5 because the search pass left it at 12; the call sets both offsets, so Y is
    // passed through as it stands.
    content->pointer().setCarriedOffset(5, content->pointer().carriedOffsetY());
    content->pointer().drawPointer();
    EXPECT_FLOAT_EQ(content->pointer().carriedOffsetX(), 5) << "0 leaves the offsets alone";
    // The scene and the record are put back, so nothing is still being carried when the fixture is
    // torn down.
    hall->isHo = false;
    in().carriedElement = nullptr;
}

TEST(PointerCursors, CursorFilesLoadWithTheirHotSpotAndMissingShapesUseCursorZero) {
    // Each pass has an engine and folder of its own, so cursors decoded in the first cannot be
    // found in the second.
    for (bool withFiles : {true, false}) {
        ContentFixture fixture;
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\n");
        fixture.write("data/c/scenes.cfg", "data/c/scenes/hall/hall\n");
        if (withFiles) {
            // Shapes 0 and 2 get files with different hot spots, (5, 7) and (1, 2), so the checks
            // can tell them apart; shape 3 is left without one.
            fixture.write("cursors/pointer_00.cur", testsupport::makeCursorFile(32, 32, 5, 7, 0xFF000000u));
            fixture.write("cursors/pointer_02.cur", testsupport::makeCursorFile(16, 16, 1, 2, 0xFFFFFFFFu));
        }
        fixture.startEngine();
        HoContent& content = fixture.current();
        if (!withFiles) {
            EXPECT_EQ(content.pointer().cursorFor(5), nullptr) << "no files: the system arrow";
            continue;
        }
        const KCursor* first = content.pointer().cursorFor(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->hotX(), 5);
        EXPECT_EQ(first->hotY(), 7);
        EXPECT_EQ(content.pointer().cursorFor(2)->hotY(), 2);
        EXPECT_EQ(content.pointer().cursorFor(3), first) << "a shape without a file uses cursor 0";
        // Another set of the engine shows the same cursors: the files are decoded once.
        HoContent again(fixture.game().engine.get(), "c", "c");
        again.init();
        EXPECT_EQ(again.pointer().cursorFor(0), first);
        EXPECT_EQ(again.pointer().cursorFor(2), content.pointer().cursorFor(2));
    }
}

TEST_F(InterfaceDrawTest, AHalfOpenBottomSceneDarkensTheSceneUnderIt) {
    hall->loadResources();
    // Taken before the first drawing, so the check below sees a difference of exactly one frame.
    const int drawn = hall->drawnFrames;
    EXPECT_GT(at(draw(), 40, 40)[0], 250) << "the white hall";
    EXPECT_EQ(hall->drawnFrames, drawn + 1) << "each drawing counts a frame of the main scene";
    HoScene* images = content->scenes().findScene("images");
    // Full strength for the backdrop, the factor of 1 in the product below.
    images->findOrCreateVariable("#background_fade")->value->setNumber(1);
    content->miniScenes().openMiniScene(images, nullptr, false);
    EMiniSceneInfo* record = content->miniScenes().find(images);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record, content->miniScenes().bottom().back().get());
    // Written straight into the record, since ticks would also move the scene on. No update may
    // run before the frame is drawn.
    record->progress = 0.5f; // drawn at alpha 0: only its backdrop shows
    // Kept in a variable so that the scene can be closed before the pixels are checked. White
    // darkened by 0.375 leaves 255 x 0.625, about 159, in each channel.
    const std::vector<uint8_t> frame = draw();
    content->miniScenes().closeMiniScene(images, 0);
    content->miniScenes().updateMiniScenes();
    // The default black backdrop at 0.75 x 0.5 x 1.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(at(frame, 40, 40)[channel], 255 * (1 - 0.375), 2) << channel;
}

TEST_F(InterfaceDrawTest, ACarriedElementKeepsItsGrabbedSpotUnderThePointerAndASearchSceneShowsItsRecordsPicture) {
    ESceneElement* red = content->scenes().layers().images->findElement("tooltip_left");
    ASSERT_NE(red, nullptr);
    hall->loadResources();
    content->scenes().layers().images->loadResources();
    // Taken 10 right of and 5 below its centre (100, 100), then carried to (200, 150).
    content->input().placePointer(110, 105);
    // Taking the element remembers where the pointer was on it, (10, 5) from its centre, so the
    // pointer has to be placed first.
    drawer->take();
    ASSERT_EQ(in().carriedElement, drawer);
    // Lives on the stack and is only lent to the drawer, so it must be detached again before the
    // test ends.
    HoSceneElementHoInfo record;
    record.picked = red;
    drawer->hoInfo = &record;
    // Only a search scene draws the picked record's picture, here the red plate, in place of the
    // carried element's own.
    hall->isHo = true;
    content->input().placePointer(200, 150);
    // Sets the hanging distance to nothing, so that the grabbed spot alone decides the position:
    // (200 - 10, 150 - 5) = (190, 145).
    content->pointer().setCarriedOffset(0, 0);
    // Red over the white back at the pointer's alpha: whole, or 0.33 while input waits (as it
    // still does in the tick that ends the opening transition).
    for (const auto& [waiting, green] : {std::pair{false, 0}, std::pair{true, 171}}) {
        SCOPED_TRACE(waiting);
        content->tickState().setWaiting(waiting);
        const std::vector<uint8_t> frame = draw();
        EXPECT_EQ(at(frame, 190, 145)[0], 255);
        EXPECT_NEAR(at(frame, 190, 145)[1], green, 3) << "the record's picture, centred 10 left of and 5 above the pointer";
        // The 8 x 8 picture around (190, 145) ends before x 200, so the white back still shows at
        // the pointer.
        EXPECT_EQ(at(frame, 200, 150)[1], 255) << "nothing under the pointer itself";
    }
    hall->isHo = false;
    // Detached before the element is put back, because the record is about to go out of scope.
    drawer->hoInfo = nullptr;
    content->putBackCarriedElement();
}

TEST_F(InterfaceDrawTest, TooltipKindTwoDrawsOnlyTheLeftPlate) {
    // Font pages as pictures the test machine can load.
    content->engine()->useFont(1, false);
    content->engine()->fonts->generate(2, false);
    content->engine()->useFont(1, true);
    hall->loadResources();
    content->scenes().layers().images->loadResources();
    drawer->tooltip = "drawer_tip";
    drawer->tooltipActive.setNumber(1);
    // The text then starts at x 80 and the left plate ends at 78, so the samples below at 74 and
    // 79 fall on either side of that edge.
    content->input().placePointer(40, 40);
    // The text starts 40 right of and 20 below the pointer, the left plate ends 2 before it and
    // the plates reach 5 below the 22-pixel panel.
    for (int kind : {0, 2}) {
        // The default kind has to come first, because the setting parsed for the second pass stays
        // in the running configuration.
        SCOPED_TRACE(kind);
        if (kind == 2)
            content->engine()->gameConfig->parse("tooltip_type=2\n");
        in().clearPointerRecords();
        in().lookElement = drawer;
        // This first drawing only starts the tooltip; the steps below bring it to full strength
        // before the frame that is measured.
        draw();
        ASSERT_TRUE(content->tooltips().showing());
        for (int i = 0; i < 30; ++i) // fully shown
            content->tooltips().step();
        const std::vector<uint8_t> frame = draw();
        const uint8_t* left = at(frame, 74, 85);
        const uint8_t* back = at(frame, 79, 85);
        EXPECT_TRUE(left[0] > 200 && left[1] < 60) << "the red left plate: " << int(left[0]) << " " << int(left[1]);
        // Compares two booleans, so the green plate must be present for kind 0 and absent for kind
        // 2, while the red one is required for both.
        EXPECT_EQ(back[0] < 60 && back[1] > 200, kind == 0) << "the green back plate";
    }
}
