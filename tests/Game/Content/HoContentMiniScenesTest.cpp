/*
 * Checks how close-up scenes open over a main scene, tick, steer the cameras and close again. The
 * fixture writes a small game whose scene hooks print a line each, starts the engine and lets the
 * opening transition finish, so the printed log shows which scripts ran and in what order. Tests
 * advance either with whole content ticks, which also run scripts, or with updateMiniScenes alone,
 * and then look up the close-up's record. That record outlives the end of the close until its
 * scripts have run once more. Derived fixtures only change the configuration, which has to be set
 * before SetUp writes it.
 */
#include "ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A hall with two close-ups, a plus view and a menu over the hud; each prints its hooks.
class MiniSceneTest : public ::testing::Test {
protected:
    // The screen globals are set first, since the camera expectations are worked out from a 1000 x
    // 600 screen with its centre at (500, 300). The files must all be written before startEngine,
    // and the scene pointers can be looked up only after it.
    void SetUp() override {
        screenLeft = screenTop = 0;
        screenWidth = 1000;
        screenHeight = 600;
        fixture.write("data/content.cfg", "main=c\n");
        // Whatever a derived fixture put in config is appended here, so it takes effect only if it
        // was set in the constructor.
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\n"
                                       "scenes.paths.inventory=inventory/\n" + config);
        const char* scenes[] = {"data/c/scenes/hall/hall", "data/c/scenes/hall/zz_desk/zz_desk",
                                "data/c/scenes/hall/zz_box/zz_box", "data/c/inventory/bag_plus/bag_plus",
                                "data/c/common/menu/menu", "data/c/scenes/garden/garden"};
        std::string list;
        for (const char* path : scenes) {
            list += std::string(path) + "\n";
            // The hooks print the last path part, while nested scenes are looked up with their
            // parent's name in front: "data/c/scenes/hall/zz_desk/zz_desk" prints as "zz_desk" but
            // is found as "hall_zz_desk".
            std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            std::string script;
            for (const char* hook : {"open", "opened", "close", "closed"})
                script += std::string("on ") + hook + " {\n print " + name + " " + hook + "\n}\n";
            fixture.write(std::string(path) + ".script", script);
        }
        fixture.write("data/c/common/menu/menu.scene", "");
        // Only the desk gets a window zone; its 600 x 200 size is what the clamped camera kind is
        // measured against.
        fixture.write("data/c/scenes/hall/zz_desk/zz_desk.scene", "O WINDOW_ZONE\nW 600\nH 200\n");
        fixture.write("data/c/scenes.cfg", list);
        fixture.startEngine();
        content = &fixture.current();
        hall = content->scenes().findScene("hall");
        desk = content->scenes().findScene("hall_zz_desk");
        box = content->scenes().findScene("hall_zz_box");
        // A test that began during the opening transition would have the transition's ticks mixed
        // with its own.
        while (content->transitionState != kTransitionNone)
            content->tick();
        // Reading the log also empties it, so the hall's opening lines do not show up in a test's
        // expectations.
        fixture.printed();
    }

    // Runs whole content ticks, scripts included, unlike a bare updateMiniScenes call.
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            content->tick();
    }
    // Runs until the transition ends. The cap of 1000 ticks makes a transition that never ends
    // fail an expectation instead of hanging the run.
    void settle() {
        for (int i = 0; i < 1000 && content->transitionState != kTransitionNone; ++i)
            content->tick();
    }

    // Returns null once the record has been removed, so tests look it up again after ticking
    // instead of holding on to the pointer.
    EMiniSceneInfo* record(HoScene* scene) { return content->miniScenes().find(scene); }

    // Extra lines for game.cfg, each ending in a newline; empty unless a derived constructor fills
    // it.
    std::string config;
    ContentFixture fixture;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
    HoScene* desk = nullptr;
    HoScene* box = nullptr;
};

} // namespace

TEST_F(MiniSceneTest, OpeningAndClosingRaiseTheHooksInOrder) {
    ASSERT_EQ(content->scenes().mainScene(), hall);
    content->miniScenes().openMiniScene(desk, nullptr, false);
    ASSERT_NE(record(desk), nullptr);
    // Sixty ticks are more than the default open or close time needs; the progress of 1 below
    // confirms it for opening.
    ticks(60);
    EXPECT_FLOAT_EQ(record(desk)->progress, 1);
    EXPECT_EQ(content->scenes().activeScene(), desk);
    // No scene is named, and the desk, the only one open, is the one that closes. The -1 leaves
    // the duration to the scene, whereas 0 would end the close within the call.
    content->miniScenes().closeMiniScene(nullptr, -1);
    ticks(60);
    EXPECT_EQ(record(desk), nullptr);
    EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"zz_desk open", "zz_desk opened", "zz_desk close",
                                                          "zz_desk closed"}));
    EXPECT_EQ(content->scenes().activeScene(), hall);
}

TEST_F(MiniSceneTest, TheTickAFadeOutEndsInGivesInputToTheSceneUnder) {
    // The frame drawn after that tick no longer shows the close-up, so what follows the active
    // scene (a hint's arrow) must see the change in that tick; the close-up's "on closed" still
    // runs in it, once.
    content->miniScenes().openMiniScene(desk, nullptr, false);
    ticks(60);
    fixture.printed();
    content->miniScenes().closeMiniScene(desk, -1);
    // Stops at the very tick that sets closed, while the record still exists. Looking the record
    // up first keeps the loop from reading through null if it goes early, and the cap bounds a
    // close that never finishes.
    for (int i = 0; i < 100 && record(desk) && !record(desk)->closed; ++i)
        content->tick();
    ASSERT_NE(record(desk), nullptr);
    ASSERT_TRUE(record(desk)->closed);
    EXPECT_FLOAT_EQ(record(desk)->progress, 0);
    EXPECT_EQ(content->scenes().activeScene(), hall);
    EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"zz_desk close", "zz_desk closed"}));
    // The record goes a little after the close has ended; the empty log shows that the extra
    // script run does not raise the hooks a second time.
    ticks(2);
    EXPECT_EQ(record(desk), nullptr);
    EXPECT_TRUE(fixture.printed().empty());
}

TEST_F(MiniSceneTest, ClosingInNoTicksRaisesBothHooksInTheCall) {
    content->miniScenes().openMiniScene(desk, nullptr, false);
    ticks(60);
    content->miniScenes().closeMiniScene(desk, 0);
    // No tick has run since the close, so both signals are still waiting to be handled; they were
    // raised by the call itself.
    HoScriptContext* context = desk->scriptContext();
    EXPECT_TRUE(context->findOrCreateSignal("close")->pending);
    EXPECT_TRUE(context->findOrCreateSignal("closed")->pending);
    ASSERT_NE(record(desk), nullptr);
    // Drops the lines from opening, so that the next read holds only what the single tick below
    // prints.
    fixture.printed();
    content->tick();
    EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"zz_desk close", "zz_desk closed"}))
        << "its scripts run once more before its record goes";
    ASSERT_NE(record(desk), nullptr);
    EXPECT_TRUE(record(desk)->lastTickRun);
    // Called without a tick around it, to show that the mini scene update alone removes a record
    // whose last script run is done.
    content->miniScenes().updateMiniScenes();
    EXPECT_EQ(record(desk), nullptr) << "removed in the update after that tick";
}

TEST_F(MiniSceneTest, ReopeningOnlyBringsToTheFront) {
    content->miniScenes().openMiniScene(desk, nullptr, false);
    ticks(10);
    // Kept for comparison: if the second open started the desk afresh, its progress would drop
    // back below this value.
    float progress = record(desk)->progress;
    content->miniScenes().openMiniScene(box, nullptr, false);
    content->miniScenes().openMiniScene(desk, nullptr, false);
    ASSERT_EQ(content->miniScenes().bottom().size(), 2u);
    // The back of the list is the front of the screen. The desk was opened before the box, so it
    // can only be last here because the second open moved it, and the size of 2 shows that it was
    // moved and not added again.
    EXPECT_EQ(content->miniScenes().bottom().back()->scene, desk);
    EXPECT_FLOAT_EQ(record(desk)->progress, progress);

    HoScene* menu = content->scenes().findScene("menu");
    // The layer is set before opening because the menu is expected in the top list, apart from the
    // two close-ups in the bottom one.
    menu->findOrCreateVariable("#layer")->value->setNumber(2);
    content->miniScenes().openMiniScene(menu, nullptr, true);
    ASSERT_EQ(content->miniScenes().top().size(), 1u);
    EXPECT_TRUE(content->miniScenes().top().back()->transparent);
    ticks(1);
    EXPECT_EQ(content->scenes().activeScene(), menu) << "the top list comes first";
}

TEST_F(MiniSceneTest, APlusSceneIsExclusive) {
    HoScene* bag = content->scenes().findScene("bag_plus");
    content->miniScenes().openMiniScene(bag, nullptr, false);
    ticks(60);
    // The same call that opened the scene now starts its close, unlike the desk above, which a
    // second open only brings forward.
    content->miniScenes().openMiniScene(bag, nullptr, false);
    EXPECT_EQ(record(bag)->state, EMiniSceneInfo::kClosing) << "opening an open plus scene closes it";
}

// The command does what a second click on the item does: an item's close-up that is open closes,
// and one closing goes on closing, neither brought to the front nor opened again; another
// close-up is brought to the front and stays open.
TEST_F(MiniSceneTest, OpenOfAnOpenItemCloseUpClosesIt) {
    HoScene* bag = content->scenes().findScene("bag_plus");
    const struct {
        const char* what;
        HoScene* scene;
        const char* name;
        bool closingFirst;
        bool staysOpen;
    } rows[] = {
        {"an item's close-up that is open", bag, "bag_plus", false, false},
        {"an item's close-up that is closing", bag, "bag_plus", true, false},
        {"control: another close-up that is open", desk, "hall_zz_desk", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        content->miniScenes().openMiniScene(row.scene, nullptr, false);
        // The box is opened last so that the row's scene is not in front. Otherwise the check for
        // being brought to the front would pass even if the command did nothing.
        content->miniScenes().openMiniScene(box, nullptr, false);
        ticks(60);
        if (row.closingFirst) {
            // Two ticks are enough to be inside the close but not past it, so the command meets a
            // record that is still closing.
            content->miniScenes().closeMiniScene(row.scene, -1);
            ticks(2);
        }
        // The command is run as a script line in the hall, so this covers the script route and not
        // only the openMiniScene call.
        fixture.runInScene(*hall, std::string("open ") + row.name + "\n");
        ASSERT_NE(record(row.scene), nullptr);
        EXPECT_EQ(record(row.scene)->state, row.staysOpen ? EMiniSceneInfo::kSteady : EMiniSceneInfo::kClosing);
        // Comparing two booleans checks both directions: the control row has to be at the back of
        // the list and the item rows must not be.
        EXPECT_EQ(content->miniScenes().bottom().back()->scene == row.scene, row.staysOpen) << "brought to the front";
        ticks(60);
        EXPECT_EQ(record(row.scene) != nullptr, row.staysOpen) << "open after its close time";
        // Clears what the row left open, the box included, before the next row opens its own
        // scenes.
        content->miniScenes().closeAllMiniScenes();
        ticks(60);
    }
}

TEST_F(MiniSceneTest, AutoCloseSparesBlockedScenes) {
    content->miniScenes().openMiniScene(desk, nullptr, false);
    content->miniScenes().openMiniScene(box, nullptr, false);
    ticks(60);
    // Set after both have opened, so the flag is read when the closing is asked for and not
    // remembered from the opening.
    desk->findOrCreateVariable("#e_block_autoclose")->value->setNumber(1);
    content->miniScenes().closeAllMiniScenes();
    EXPECT_EQ(record(desk)->state, EMiniSceneInfo::kSteady);
    EXPECT_EQ(record(box)->state, EMiniSceneInfo::kClosing);
    // Going to the scene that is already the main one is enough to run the automatic close; the
    // state is checked without a single tick in between.
    content->transition().gotoScene(hall, nullptr);
    EXPECT_EQ(record(desk)->state, EMiniSceneInfo::kSteady) << "goto spares it too";
}

TEST_F(MiniSceneTest, OnlyTheFirstBottomZoneMovesTheMainCamera) {
    // Stands in for the element that was clicked; its centre (800, 100) becomes the point the
    // hall's camera zooms around.
    ESceneElement element;
    element.cx.setNumber(800);
    element.cy.setNumber(100);
    // This variable of the close-up gives the zoom reached by the scene under it, here 2 when
    // fully open.
    desk->findOrCreateVariable("#e_zz_camera_scale")->value->setNumber(2);
    content->miniScenes().openMiniScene(desk, &element, false);
    ticks(60);
    EXPECT_FLOAT_EQ(hall->camera.zoom, 2);
    EXPECT_FLOAT_EQ(hall->camera.zoomCenterX, 800);
    EXPECT_FLOAT_EQ(hall->camera.zoomCenterY, 100);
    ESceneElement other;
    other.cx.setNumber(10);
    other.cy.setNumber(10);
    // The second close-up has its own element at (10, 10). The centre staying at 800 shows that
    // the first one in the bottom list keeps hold of the camera.
    content->miniScenes().openMiniScene(box, &other, false);
    ticks(60);
    EXPECT_FLOAT_EQ(hall->camera.zoomCenterX, 800);
}

TEST_F(MiniSceneTest, CameraKindsPlaceTheSceneHalfwayOpen) {
    ESceneElement element;
    element.cx.setNumber(800);
    element.cy.setNumber(200);
    // Only kind 2 is expected to use this offset: 1000 - 800 - 30 = 170. The other rows would fail
    // if it leaked into them.
    element.findProperty(HoEngine::intern("scene_offset_x"), true)->value.setNumber(30);
    // Expected centres at half progress. Kinds 1 and 4 start at the element mirrored in the
    // screen, (1000 - 800, 600 - 200) = (200, 400), and move halfway to the centre (500, 300),
    // giving (350, 350). Kind 3 moves halfway to (300, 410) instead and gives (250, 405).
    const struct {
        int kind;
        float x, y;
    } cases[] = {
        {0, (1 - 0.875f) * 0 + 500, 300},
        {1, 200 + (500 - 200) * 0.5f, 400 + (300 - 400) * 0.5f},
        {2, 1000 - 800 - 30, 600 - 200},
        // Kept on the screen: the 600 x 200 window zone goes no further left than half its width
        // and no higher than half its height plus the inventory margin (310).
        {3, 200 + (300 - 200) * 0.5f, 400 + (410 - 400) * 0.5f},
        {4, 200 + (500 - 200) * 0.5f, 400 + (300 - 400) * 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        desk->findOrCreateVariable("#scene_transition")->value->setNumber(static_cast<float>(c.kind));
        // A tick is a hundredth of a second, so 0.02 makes the opening last two updates and the
        // single update below leaves the progress at 0.5.
        desk->findOrCreateVariable("#open_time")->value->setNumber(0.02f);
        content->miniScenes().openMiniScene(desk, &element, false);
        content->miniScenes().updateMiniScenes();
        ASSERT_FLOAT_EQ(record(desk)->progress, 0.5f);
        // The zoom grows from 0.75 to 1 with the progress, so halfway it is 0.875.
        EXPECT_FLOAT_EQ(desk->camera.zoom, 0.25f * 0.5f + 0.75f);
        EXPECT_FLOAT_EQ(desk->camera.zoomCenterX, c.x);
        EXPECT_FLOAT_EQ(desk->camera.zoomCenterY, c.y);
        // After a close in no ticks the first update gives the record its last run and the second
        // removes it. With one update fewer, the next kind would find the old record still there.
        content->miniScenes().closeMiniScene(desk, 0);
        content->miniScenes().updateMiniScenes();
        content->miniScenes().updateMiniScenes();
    }
}

TEST_F(MiniSceneTest, ARecordedZoomZoneReopensAfterTheFadeInToItsParent) {
    HoScene* garden = content->scenes().findScene("garden");
    ESceneElement element;
    // Only records the zone and its element; nothing opens until a transition has faded in to the
    // zone's parent scene.
    content->miniScenes().reopenAfterFadeIn(desk, &element);
    // The garden is not the desk's parent, so this fade-in must neither open the desk nor use up
    // the recorded zone.
    content->transition().gotoScene(garden, nullptr);
    settle();
    EXPECT_EQ(record(desk), nullptr);
    EXPECT_EQ(content->miniScenes().zoneToReopen(), desk) << "kept for a fade-in to the hall";
    content->transition().gotoScene(hall, nullptr);
    settle();
    ASSERT_NE(record(desk), nullptr);
    // The record has the address of the element that was passed in, not a copy, so the element
    // must live as long as the record uses it.
    EXPECT_EQ(record(desk)->element, &element);
    EXPECT_EQ(content->miniScenes().zoneToReopen(), nullptr);
}

namespace {

class BouncingMiniSceneTest : public MiniSceneTest {
protected:
    // The constructor runs before SetUp, which is what lets this line reach game.cfg.
    BouncingMiniSceneTest() { config = "scenes.zoom_zones.bounce=1\n"; }
};

} // namespace

TEST_F(BouncingMiniSceneTest, TheDefaultBounceOvershootsAndEndsAtOne) {
    content->miniScenes().openMiniScene(desk, nullptr, false);
    // Tracks the largest zoom seen after any single update, because the overshoot lies in the
    // middle of the opening and is gone by the end.
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        content->miniScenes().updateMiniScenes();
        highest = std::max(highest, desk->camera.zoom);
    }
    EXPECT_GT(highest, 1);
    // Compared exactly, since the bounce has to finish on 1 itself and not merely near it.
    EXPECT_EQ(desk->camera.zoom, 1.0f);
}

TEST_F(MiniSceneTest, PausedAndNonBlockingChooseWhatTicks) {
    content->miniScenes().openMiniScene(desk, nullptr, false);
    content->miniScenes().openMiniScene(box, nullptr, false);
    ticks(60);
    // Both helpers collect what is visited in the order of the visit, so the comparisons below
    // check the order as well as the members.
    auto liveScenes = [this] {
        std::vector<HoScene*> live;
        content->forEachLiveScene([&live](HoScene& scene) { live.push_back(&scene); });
        return live;
    };
    auto liveScripts = [this] {
        std::vector<HoScriptContext*> live;
        content->forEachLiveScript([&live](HoScriptContext& context) { live.push_back(&context); });
        return live;
    };
    HoScene* game = content->scenes().gameScene();
    EXPECT_EQ(liveScenes(), (std::vector<HoScene*>{game, desk, box})) << "a blocking close-up covers the hall";
    // Both close-ups need the flag for the hall to be live again. The scripts are narrower than
    // the scenes: the desk still ticks as a scene, but only the box in front runs its script.
    box->findOrCreateVariable("#non_blocking")->value->setNumber(1);
    desk->findOrCreateVariable("#non_blocking")->value->setNumber(1);
    EXPECT_EQ(liveScenes(), (std::vector<HoScene*>{game, hall, desk, box}));
    EXPECT_EQ(liveScripts(), (std::vector<HoScriptContext*>{game->scriptContext(), hall->scriptContext(),
                                                            box->scriptContext()}))
        << "the main script keeps running under a non-blocking scene";
    // Pausing takes the hall and the desk out of the list although both close-ups are still marked
    // non-blocking; the game scene stays.
    content->scenes().gameScene()->findOrCreateVariable("##paused")->value->setNumber(1);
    EXPECT_EQ(liveScenes(), (std::vector<HoScene*>{game, box})) << "paused: the front mini scene only";
}

namespace {

class NoReopenMiniSceneTest : public MiniSceneTest {
protected:
    NoReopenMiniSceneTest() { config = "scenes.zoom_zones.reopen=0\n"; }
};

} // namespace

TEST_F(NoReopenMiniSceneTest, TheRecordIsDroppedWithoutReopening) {
    content->miniScenes().reopenAfterFadeIn(desk, nullptr);
    // Leaving for the garden and coming back is the same round trip that reopens the desk under
    // the default setting.
    content->transition().gotoScene(content->scenes().findScene("garden"), nullptr);
    settle();
    content->transition().gotoScene(hall, nullptr);
    settle();
    EXPECT_EQ(record(desk), nullptr);
    EXPECT_EQ(content->miniScenes().zoneToReopen(), nullptr);
}

namespace {

// However a close-up's close ends, its own script steps run once more afterwards, so its
// "on close" and "on closed" run then, once, and nothing of that close is left to come back
// when it opens again.
enum class EndedBy { Back, NoCloseTime, BehindAnOpenOne, SwitchedToAnother, GotoSwitch };

// One way of ending a close; the text is shown in the test's name, so it has to differ from row to
// row.
struct LastTickRow {
    const char* what;
    EndedBy how;
};

const LastTickRow kLastTickRows[] = {
    {"control: the front-most one closes", EndedBy::Back},
    // A script's quickest close: one tick.
    {"control: the front-most one closes with no close time", EndedBy::NoCloseTime},
    {"another close-up stays open in front of it", EndedBy::BehindAnOpenOne},
    {"another close-up opens in front of it as it closes", EndedBy::SwitchedToAnother},
    // Kept open over the departure, it closes at once as the place is left.
    {"a goto closes it at once at the switch", EndedBy::GotoSwitch},
};

// Takes the scenes from the mini scene fixture and the row from the parameter interface, so the
// test body runs once for each row.
class CloseUpLastTick : public MiniSceneTest, public ::testing::WithParamInterface<LastTickRow> {
protected:
    // What the desk printed since the last call.
    std::vector<std::string> deskLines() {
        // The box prints its own hooks in some rows. Keeping only lines that start with "zz_desk"
        // leaves one expectation that fits every row.
        std::vector<std::string> lines;
        for (std::string& line : fixture.printed())
            if (line.rfind("zz_desk", 0) == 0)
                lines.push_back(std::move(line));
        return lines;
    }
};

} // namespace

TEST_P(CloseUpLastTick, OnCloseAndOnClosedRunAsItClosesAndNotWhenItOpensAgain) {
    const EndedBy how = GetParam().how;
    content->miniScenes().openMiniScene(desk, nullptr, false);
    ticks(60);
    // Here the box is fully open before the desk starts to close, whereas the switched row opens
    // it only after the close has begun.
    if (how == EndedBy::BehindAnOpenOne) {
        content->miniScenes().openMiniScene(box, nullptr, false);
        ticks(60);
    }
    fixture.printed();
    if (how == EndedBy::GotoSwitch) {
        // Without this flag the goto would start closing the desk at once, and the close at the
        // switch would not be reached.
        desk->findOrCreateVariable("#e_block_autoclose")->value->setNumber(1);
        content->transition().gotoScene(content->scenes().findScene("garden"), nullptr);
        settle();
    } else {
        // Passing -1 below makes the close use this variable, so the row covers a scene that has
        // no close time of its own rather than a caller asking for 0.
        if (how == EndedBy::NoCloseTime)
            desk->findOrCreateVariable("#close_time")->value->setNumber(0);
        content->miniScenes().closeMiniScene(desk, -1);
        if (how == EndedBy::SwitchedToAnother)
            content->miniScenes().openMiniScene(box, nullptr, false);
        ticks(60);
    }
    EXPECT_EQ(deskLines(), (std::vector<std::string>{"zz_desk close", "zz_desk closed"}));
    EXPECT_EQ(record(desk), nullptr);

    // Opening again would print the old "close" lines first if a signal were still pending from
    // the earlier close.
    content->miniScenes().openMiniScene(desk, nullptr, false);
    ticks(60);
    EXPECT_EQ(deskLines(), (std::vector<std::string>{"zz_desk open", "zz_desk opened"})) << "nothing of the old close";
}

// Turns each row's description into the test's name, so that a failure names the case and not just
// an index.
INSTANTIATE_TEST_SUITE_P(Rows, CloseUpLastTick, ::testing::ValuesIn(kLastTickRows),
                         [](const auto& info) { return testNameOfRow(info.param.what); });
