/*
 * Runs the engine in a temporary game folder and checks its whole life: start-up from the data
 * files, frames and ticks, content set changes, input, pause, fonts, sound and shutdown. A test
 * first writes its data files, then builds the engine, then drives it with frames that owe a
 * chosen number of ticks, so tick counts do not depend on the clock. The derived fixtures add a
 * running content set for changes, or a window with injected input. Several settings, such as the
 * restart scene, the log and the input state, are global to the process, so the tests set them
 * back by hand.
 */
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/App/HoScreen.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Media/HoSound.h"
#include "Core/Text/HoTextDrawing.h"
#include "Platform/Audio/KSound.h"
#include "Platform/Audio/KSoundDevice.h"
#include "Platform/Text/KTrueText.h"
#include "Core/App/SplashSequence.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KInputInjector.h"
#include "Platform/System/KLog.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KSystem.h"
#include "Platform/System/KUrlOpener.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine makes the game flow's sets (installed for these tests as the program does).
HoContent* asContent(HoContentSet* set) {
    // The cast is unchecked, so it holds only while each set the engine makes is an HoContent. A
    // null set stays null, which lets the tests compare the result with nullptr.
    return static_cast<HoContent*>(set);
}

// A game folder with a small game.xml; each test writes its own data files.
class EngineTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the current folder is already the temporary
    // one and the relative paths written here and in the tests land inside it.
    EngineTest() {
        KResource::setBaseFolder(home_.path().string());
        testsupport::writeFile("game.xml", "<Game><ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight>"
                                           "<WideScreen>0</WideScreen><SafeGameName>EngineTest</SafeGameName></Game>");
        // The restart scene is static and outlives an engine; a scene left by an earlier test
        // would otherwise become the start scene of this one.
        HoEngine::setRestartScene("");
        KLog::clear();
    }

    // Call it before the engine is built. Leaving out gameConfig writes an empty game.cfg, which
    // also wipes the settings of an earlier round in the same test.
    void writeData(const std::string& contentList, const std::string& gameConfig = "") {
        testsupport::writeFile("data/content.cfg", contentList);
        testsupport::writeFile("data/game.cfg", gameConfig);
    }

    // The engine as the application builds it (ready and active).
    HoEngine* startEngine() {
        // The old engine goes first, so two engines never exist at once; there is a single
        // HoEngine::instance(). Pointers taken from the old engine are dead after this line.
        game().engine.reset();
        game().createEngine();
        return game().engine.get();
    }

    // One frame that owes `steps` ticks.
    void runFrame(HoEngine& engine, int steps) {
        // Tests that do not start the game may have no window. Where there is one, its events are
        // handled before the frame, so input injected just before the call is seen by this frame.
        if (KWindow* window = game().getWindow())
            window->processEvents();
        // The count is set directly instead of being measured from elapsed time. Zero gives a
        // frame that polls the input but runs no tick.
        game().stepsDue = steps;
        engine.frame();
    }

    HoGame& game() {
        // Made on first use, so a test can write its own game.xml before the game exists, or reset
        // game_ and get a fresh one from the next call.
        if (!game_)
            game_ = std::make_unique<HoGame>();
        return *game_;
    }

    // The order of these three matters: inside_ needs the path of home_, and destruction runs
    // backwards, so the game is gone before the current folder is restored and the temporary
    // folder goes last.
    testsupport::IsolatedHome home_;
    testsupport::CurrentFolder inside_{home_.path()};
    std::unique_ptr<HoGame> game_;
};

// An empty list and a missing file must end the same way: the engine exists but has ended, without
// a restart, and the window is told to quit.
TEST_F(EngineTest, NoContentListedEndsTheRun) {
    ASSERT_TRUE(game().makeStatePath());
    ASSERT_TRUE(game().start());
    // With the splash dropped, the single step() below goes straight to building the engine.
    game().splash.reset();
    for (bool fileExists : {true, false}) {
        SCOPED_TRACE(fileExists ? "empty content.cfg" : "no content.cfg");
        writeData("", "");
        if (!fileExists)
            std::filesystem::remove("data/content.cfg");
        // A restart scene is planted so that the check for "" further down proves that the failed
        // start clears it.
        HoEngine::setRestartScene("attic");
        KLog::clear();
        game().engine.reset();
        // The first round leaves the window in the quit state, so the second round would pass
        // without proving anything if this were not set back. Full screen is switched on for the
        // same reason.
        game().getWindow()->setQuit(false);
        game().getWindow()->setFullscreen(true);
        game().step();
        HoEngine* engine = game().engine.get();
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(engine->ended);
        EXPECT_FALSE(engine->restart);
        EXPECT_EQ(asContent(engine->current()), nullptr);
        EXPECT_TRUE(game().getWindow()->isQuit()) << "the run ends";
        EXPECT_FALSE(game().getWindow()->isFullscreen()) << "left full screen for the message";
        EXPECT_EQ(HoEngine::restartScene(), "");
        std::string log = KLog::contents();
        EXPECT_NE(log.find("Loading error: No content to load"), std::string::npos);
        EXPECT_NE(log.find("Loading error.: No content to load"), std::string::npos) << "the message box, headless";
    }
}

TEST_F(EngineTest, InitReadsItsSettingsAndBuildsMain) {
    // "main" is listed second on purpose: the engine must pick the start set by its name and not
    // by its place in the list.
    writeData("bonus=extras\nmain=main_folder\n",
              "ho.color.normal_r=0\nho.color.normal_g=51\nho.color.hidden_b=102\n"
              "textures.atlas=0\ntextures.atlas_format=PNG\nios.nuv.ads.position=2\n"
              "particle_multiplier=3\ndisable_mouse=1\ncursor_speed=2\n");
    HoEngine* engine = startEngine();
    ASSERT_FALSE(engine->ended);
    ASSERT_EQ(engine->contents.count(), 2);
    EXPECT_STREQ(engine->contents[0]->name, "bonus");
    EXPECT_STREQ(engine->contents[0]->folder, "extras");
    // EXPECT_EQ on two char pointers compares addresses, so this also proves that the name was
    // interned in gameNames(); the STREQ lines above compare just the text.
    EXPECT_EQ(engine->contents[1]->name, gameNames().findName("main"));

    // Colour parts are given as 0 to 255 and kept as 0 to 1: 51 / 255 = 0.2 and 102 / 255 = 0.4. A
    // part that game.cfg does not name, such as normal_b, stays at 1.
    EXPECT_FLOAT_EQ(engine->hoColorNormal.r, 0);
    EXPECT_FLOAT_EQ(engine->hoColorNormal.g, 0.2f);
    EXPECT_FLOAT_EQ(engine->hoColorNormal.b, 1);
    EXPECT_FLOAT_EQ(engine->hoColorHidden.b, 0.4f);
    EXPECT_FLOAT_EQ(engine->hoColorSubzone.r, 1);
    EXPECT_FALSE(game().useAtlases);
    EXPECT_EQ(game().textureFormat, 2);
    EXPECT_EQ(engine->adsPosition, 2);
    EXPECT_FALSE(engine->mouseEnabled);
    EXPECT_FLOAT_EQ(KInput::getCursorSpeed(), 2);

    HoContent* main = asContent(engine->current());
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->folder, "main_folder");
    EXPECT_TRUE(main->ready());
    EXPECT_FLOAT_EQ(main->particleMultiplier(), 1);
    EXPECT_EQ(main->contentType()->kind, EContentType::kMain);
    // This one forced step is why the frame below, which owes 7 ticks, runs just 1.
    EXPECT_EQ(main->forcedSteps, 1);
    EXPECT_EQ(main->transitionState, kTransitionSwitch) << "no scene open yet: the switch runs in the first tick";

    // The first frame runs exactly one tick whatever time it owes.
    runFrame(*engine, 7);
    EXPECT_EQ(main->tickState().ticks(), 1);
    EXPECT_EQ(main->transitionState, kTransitionFadeIn);
    // Mouse and cursor speed belong to KInput, not to the engine, so the values read from this
    // game.cfg would carry over into later tests.
    KInput::setMouseEnabled(true);
    KInput::setCursorSpeed(1);
}

// An engine that has ended is deleted at the end of its frame, and the next step() builds its
// successor. The scene to open crosses that gap in the static restart scene, as no engine is alive
// to hold it.
TEST_F(EngineTest, RestartBuildsANewEngineThatOpensTheBufferedScene) {
    writeData("main=main\n");
    game().step();
    HoEngine* first = game().engine.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->current()->requestedScene, nullptr) << "first start: the configured start scene";

    // What "restart" does.
    HoEngine::setRestartScene("attic");
    // Both flags are needed: ended stops this engine, and restart keeps the program running.
    // Further down, ended alone makes the window quit.
    first->ended = first->restart = true;
    game().step();
    EXPECT_EQ(game().engine, nullptr) << "deleted after its frame";
    EXPECT_EQ(HoEngine::instance(), nullptr);

    game().step();
    HoEngine* second = game().engine.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(HoEngine::instance(), second);
    EXPECT_TRUE(second->ready && second->active);
    EXPECT_EQ(second->current()->requestedScene, gameNames().findName("attic"));

    // What "quit" does: the run ends after the frame.
    HoEngine::setRestartScene("");
    second->ended = true;
    // The game is started this late because only the quit check needs a window.
    ASSERT_TRUE(game().makeStatePath());
    ASSERT_TRUE(game().start());
    game().splash.reset();
    game().step();
    EXPECT_TRUE(game().getWindow()->isQuit());
}

TEST_F(EngineTest, SurveyLinkGoesToTheUrlOpener) {
    writeData("main=main\n");
    std::vector<std::string> opened;
    // The handler takes the place of the real opener, so no browser starts. It holds a reference
    // to the local vector and has to be removed before the test returns.
    KUrlOpener::setHandler([&opened](const std::string& url) { opened.push_back(url); });
    struct Case {
        const char* links;
        std::vector<std::string> expected;
        const char* logged;
    };
    // The rows cover a web link that is passed on unchanged, a file link that is refused and
    // logged, and a links file without the wanted key. A null logged text means that the log is
    // not looked at.
    const Case cases[] = {
        {"survey_link=https://example.org/survey?game=1\n", {"https://example.org/survey?game=1"}, nullptr},
        {"survey_link=file:///etc/passwd\n", {}, "Link refused"},
        {"other=https://example.org\n", {}, "no \"survey_link\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links);
        testsupport::writeFile("links.cfg", c.links);
        opened.clear();
        KLog::clear();
        startEngine();
        openSurveyLink();
        EXPECT_EQ(opened, c.expected);
        if (c.logged) {
            EXPECT_NE(KLog::contents().find(c.logged), std::string::npos);
        }
    }
    KUrlOpener::setHandler(nullptr);
}

// Each push helper leaves a record, and popTransform() takes back the latest one. With no record
// left it must leave the renderer's stack alone.
TEST_F(EngineTest, TransformHelpersUndoWhatTheyPushed) {
    writeData("main=main\n");
    HoEngine* engine = startEngine();
    int depth = KRenderer::getTransformDepth();
    engine->pushTranslation(100, 0);
    engine->pushScale(2, 3);
    engine->pushRotation(90);
    float x = 1, y = 0;
    // The transform pushed last applies first: (1, 0) turned by 90 degrees is (0, -1), scaled by 2
    // and 3 it is (0, -3), and moved by 100 it is (100, -3).
    KRenderer::transformPoint(x, y);
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, -3, 1e-4); // counter-clockwise on a y-down screen
    for (int i = 0; i < 3; ++i)
        engine->popTransform();
    EXPECT_EQ(KRenderer::getTransformDepth(), depth);
    KRenderer::pushTranslation(5, 5); // someone else's push survives a pop with no record left
    engine->popTransform();
    EXPECT_EQ(KRenderer::getTransformDepth(), depth + 1);
    // The engine has no record of this push, so the test takes it back itself.
    KRenderer::popTransform();
}

// Only the atlas map is written, neither a page image nor coin.png. The test is therefore about
// which kind of texture the engine hands out, not about pixels.
TEST_F(EngineTest, AtlasesLoadWhenTheGameUsesThem) {
    testsupport::writeFile("data/atlas/atlas_map.cfg", "items\n");
    testsupport::writeFile("data/atlas/items.map", "pages=1\nscale=1\nformat=png\ndata/items/coin.png=56,1,53,53,1:0,0,0,0\n");
    for (bool useAtlases : {true, false}) {
        SCOPED_TRACE(useAtlases ? "atlases" : "plain files");
        // An empty game.cfg leaves the atlases on; only textures.atlas=0 switches them off.
        writeData("main=main\n", useAtlases ? "" : "textures.atlas=0\n");
        HoEngine* engine = startEngine();
        EXPECT_EQ(engine->findAtlasSprite("data/items/coin.png") != nullptr, useAtlases);
        HoTexture* texture = engine->getTexture("data/items/coin.png", true);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->typeId, useAtlases ? kResourceAtlasTexture : kResourceTexture);
    }
}

TEST(EngineHelpers, ViewportAndUnitRandom) {
    screenLeft = 128;
    screenTop = 0;
    screenWidth = 1024;
    screenHeight = 768;
    struct Case {
        float x, y;
        bool inside;
    };
    // The left and top edges belong to the viewport, the right and bottom ones do not. With left
    // 128 and width 1024 the right edge is 1152, so 1151.9 is inside and 1152 is outside.
    const Case cases[] = {{128, 0, true}, {1151.9f, 767.9f, true}, {1152, 10, false}, {127.9f, 10, false},
                          {500, 768, false}, {500, -0.1f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isPointInViewport(c.x, c.y), c.inside) << c.x << ", " << c.y;

    EXPECT_EQ(unitFloatFromRandom(0), 0.0f);
    EXPECT_FLOAT_EQ(unitFloatFromRandom(0x80000000u), 0.5f);
    EXPECT_LT(unitFloatFromRandom(0xFFFFFFFFu), 1.0f) << "rounding must not reach 1";
    // A float keeps 24 significant bits, so a plain conversion rounds this value up to 2^32 and a
    // division by 2^32 would give exactly 1. It is the smallest 32-bit value for which that
    // happens, being halfway between 0xFFFFFF00 and 2^32.
    EXPECT_LT(unitFloatFromRandom(0xFFFFFF80u), 1.0f);
}

// Starts each test with "main" running and its start scene already switched in, and with two more
// sets to change to.
class ContentChangeTest : public EngineTest {
protected:
    void SetUp() override {
        writeData("main=main\nbonus=bonus\nextra=extra\n", "scenes.transition.on_content_change=1\n");
        engine = startEngine();
        main = asContent(engine->current());
        // Uses up the forced first tick, so that later frames run the number of ticks they are
        // given.
        runFrame(*engine, 1);
    }

    // Lets the change finish, then the current set reaches its switch state; the next frame swaps.
    HoContent* finishChange() {
        engine->joinContentThread();
        // Fetched before the frame, because the swap empties next(). The join above makes sure
        // that the set is complete by then.
        HoContent* incoming = asContent(engine->next());
        // A scene change without a target is enough to bring the current set to its switch state,
        // the one point where the engine swaps sets.
        asContent(engine->current())->transition().gotoScene(nullptr, nullptr);
        runFrame(*engine, 1);
        return incoming;
    }

    HoEngine* engine = nullptr;
    HoContent* main = nullptr;
};

TEST_F(ContentChangeTest, ChangeBuildsOnTheThreadAndSwapsOnlyAtTheSwitchState) {
    engine->startContentThread("bonus");
    EXPECT_EQ(main->transitionState, kTransitionContentChange);
    EXPECT_FLOAT_EQ(main->fadeAlpha, 1);
    // The main thread keeps running frames while the set is built.
    for (int i = 0; i < 500 && !engine->hasNext(); ++i) {
        runFrame(*engine, 2);
        KSystem::sleep(1);
    }
    engine->joinContentThread();
    HoContent* bonus = asContent(engine->next());
    ASSERT_NE(bonus, nullptr);
    EXPECT_STREQ(bonus->name, "bonus");
    EXPECT_TRUE(bonus->ready());
    EXPECT_EQ(main->notices().contentLoaded, 1) << "told on the main thread";

    // These 15 ticks go to main alone. The finished set has to wait without ticking, as the zero
    // count below shows.
    for (int i = 0; i < 5; ++i)
        runFrame(*engine, 3);
    EXPECT_EQ(asContent(engine->current()), main) << "no swap before the switch state";
    EXPECT_EQ(bonus->tickState().ticks(), 0);

    main->transition().gotoScene(nullptr, nullptr);
    runFrame(*engine, 3);
    EXPECT_EQ(asContent(engine->current()), bonus);
    EXPECT_EQ(asContent(engine->next()), nullptr);
    // The new set already ticks in the frame that swaps it in, so no frame is lost between the two
    // sets.
    EXPECT_GT(bonus->tickState().ticks(), 0);
    EXPECT_EQ(bonus->transitionState, kTransitionFadeIn) << "it came in at the switch state and switched";
}

TEST_F(ContentChangeTest, DirectChangeOnTheMainThreadWaitsForTheRunningOne) {
    engine->startContentThread("bonus");
    // This runs the change on the calling thread. It has to wait for the bonus thread first, since
    // both write the same next set, and the later one replaces what it finds there.
    engine->contentThreadMain("extra"); // as "goto" with a content does
    HoContent* extra = asContent(engine->next());
    ASSERT_NE(extra, nullptr);
    EXPECT_STREQ(extra->name, "extra") << "the later change wins; the bonus set is dropped";
    runFrame(*engine, 1);
    // Both changes are reported to the current set, including the one whose result was dropped.
    EXPECT_EQ(main->notices().contentLoaded, 2);
    EXPECT_EQ(finishChange(), extra);
    EXPECT_EQ(asContent(engine->current()), extra);
}

// No set is built when the wanted one is already running, but the notice still comes, so whoever
// waits for the change to finish is not left waiting.
TEST_F(ContentChangeTest, NamingTheCurrentSetOnlySignals) {
    engine->startContentThread("main");
    engine->joinContentThread();
    EXPECT_EQ(asContent(engine->next()), nullptr);
    EXPECT_EQ(main->notices().contentLoaded, 1);
    runFrame(*engine, 1);
    EXPECT_EQ(asContent(engine->current()), main);
}

TEST_F(ContentChangeTest, PushThenPopReturnsTheSameSet) {
    ASSERT_TRUE(engine->contentExists("bonus"));
    // The push starts the change by itself. Until the swap, main is both the current and the
    // pushed set.
    engine->pushContent("bonus");
    EXPECT_EQ(engine->pushed(), main);
    HoContent* bonus = finishChange();
    ASSERT_EQ(asContent(engine->current()), bonus);
    EXPECT_EQ(engine->pushed(), main) << "kept alive";

    // Naming the pushed set takes the kept object back instead of building a second one; the
    // pointer check below would fail for a copy. It moves from pushed to next, so that only one of
    // the two slots holds it.
    engine->startContentThread(main->name);
    engine->joinContentThread();
    EXPECT_EQ(asContent(engine->next()), main);
    EXPECT_EQ(engine->pushed(), nullptr);
    // The notice goes to the set that is running during the change, here bonus. The returning main
    // instead reloads its profile and resumes its music, once each.
    EXPECT_EQ(bonus->notices().contentLoaded, 1);
    EXPECT_EQ(main->notices().profileReloads, 1);
    EXPECT_EQ(main->notices().musicResumes, 1);
    bonus->transition().gotoScene(nullptr, nullptr);
    runFrame(*engine, 1);
    EXPECT_EQ(asContent(engine->current()), main);
}

// Goes through the ways a set can drop out: a next set that is replaced, a pushed set that is
// replaced, and an engine destroyed while it holds three sets.
TEST_F(ContentChangeTest, SetsNoLongerReachableAreDeleted) {
    // Under the sanitizer build every abandoned set shows up as a leak.
    engine->pushContent("bonus");
    engine->pushContent("extra"); // the bonus set built for the first push never comes in
    HoContent* extra = finishChange();
    ASSERT_EQ(asContent(engine->current()), extra);
    EXPECT_EQ(engine->pushed(), main);
    // Main is the pushed set here and extra is running, so main is dropped and extra takes its
    // place.
    engine->pushContent("bonus"); // replaces the earlier pushed set, which is not running
    EXPECT_EQ(engine->pushed(), extra);
    // Without the join the engine might be destroyed before the next set exists, and the three-set
    // case would not be reached.
    engine->joinContentThread();
    ASSERT_NE(asContent(engine->next()), nullptr);
    game().engine.reset(); // current, pushed and next all go
}

TEST_F(ContentChangeTest, UnknownContentIsReportedThroughTheCallback) {
    std::vector<std::string> reports;
    EXPECT_FALSE(engine->contentExists("nowhere")) << "silent without a callback";
    EXPECT_EQ(KLog::contents().find("nowhere"), std::string::npos);

    engine->messageUserData = &reports;
    // The lambda captures nothing, so it can be a plain function pointer; the vector reaches it
    // through messageUserData.
    engine->messageCallback = [](const char* text, void* userData, HoEngine*) {
        static_cast<std::vector<std::string>*>(userData)->push_back(text);
    };
    EXPECT_FALSE(engine->contentExists("nowhere"));
    engine->startContentThread("nowhere");
    engine->joinContentThread();
    // One report comes from contentExists() and one from the thread. The thread's callback has
    // surely run by now because of the join.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "ERROR: The requested content \"nowhere\" does not exist!");
    EXPECT_EQ(reports[1], reports[0]);
    EXPECT_NE(KLog::contents().find(reports[0]), std::string::npos);
    EXPECT_EQ(asContent(engine->next()), nullptr);

    auto info = std::make_unique<EGeneratedContentInfo>();
    // The strings are interned so that the pointers stay valid after this info is handed over to
    // the engine.
    info->name = HoEngine::intern("bonus_remix");
    info->folder = HoEngine::intern("bonus");
    engine->addGeneratedContent(std::move(info));
    // The name is not in content.cfg, so it can only be found through the entry just added.
    EXPECT_TRUE(engine->contentExists("bonus_remix"));
}

} // namespace

namespace {

class EngineInputTest : public EngineTest {
protected:
    void SetUp() override {
        writeData("main=main\n");
        ASSERT_TRUE(game().makeStatePath());
        ASSERT_TRUE(game().start());
        // The engine makes the window follow this option, so it is fixed before the engine starts,
        // and the full screen checks begin from a known state.
        game().options.fullscreen.setNumber(0);
        engine = startEngine();
        runFrame(*engine, 1); // the start scene switch, which forces one tick in the next frame
        runFrame(*engine, 1);
        // Both copies of the input are cleared, the one in KInput and the one in the engine, so
        // events from the start-up do not count as presses.
        KInput::reset();
        engine->input.clear();
        injector = std::make_unique<KInputInjector>(*game().getWindow());
    }

    HoEngine* engine = nullptr;
    // Destroyed before the base fixture's game, so the window that the injector refers to is still
    // there at that moment.
    std::unique_ptr<KInputInjector> injector;
};

// Checks the two states kept for each key or button: held follows the key, while pressed is set
// once per press and waits until a tick has used it.
TEST_F(EngineInputTest, HeldPressedOnceThenReleased) {
    struct Source {
        const char* what;
        std::function<void(KInputInjector&, bool)> set;
        std::function<bool(const HoInputState&)> held;
        std::function<bool(const HoInputState&)> pressed;
    };
    const Source sources[] = {
        {"space key", [](KInputInjector& i, bool down) { down ? i.keyDown(kKeySpace) : i.keyUp(kKeySpace); },
         [](const HoInputState& s) { return s.keyHeld[kKeySpace]; },
         [](const HoInputState& s) { return s.keyPressed[kKeySpace]; }},
        {"left button", [](KInputInjector& i, bool down) { down ? i.press(0) : i.release(0); },
         [](const HoInputState& s) { return s.buttonHeld[0]; },
         [](const HoInputState& s) { return s.buttonPressed[0]; }},
        {"right button", [](KInputInjector& i, bool down) { down ? i.press(1) : i.release(1); },
         [](const HoInputState& s) { return s.buttonHeld[1]; },
         [](const HoInputState& s) { return s.buttonPressed[1]; }},
    };
    KInputInjector& inject = *injector;
    const HoInputState& state = engine->input;
    for (const Source& source : sources) {
        SCOPED_TRACE(source.what);
        source.set(inject, true);
        runFrame(*engine, 0); // polled, no tick yet: the press waits for one
        EXPECT_TRUE(source.held(state));
        EXPECT_TRUE(source.pressed(state));
        // Of the three ticks only the first may see the press, otherwise one click would act three
        // times.
        runFrame(*engine, 3);
        EXPECT_TRUE(source.held(state));
        EXPECT_FALSE(source.pressed(state)) << "spent by the first tick";
        runFrame(*engine, 0);
        EXPECT_FALSE(source.pressed(state)) << "still held: no second press";
        source.set(inject, false);
        runFrame(*engine, 1);
        EXPECT_FALSE(source.held(state));

        // Down and up again before the frame polls: still one press.
        source.set(inject, true);
        // The key is up again when the frame polls, so a look at its current state alone would
        // miss this press.
        source.set(inject, false);
        runFrame(*engine, 0);
        EXPECT_TRUE(source.pressed(state));
        runFrame(*engine, 1);
        runFrame(*engine, 0);
        EXPECT_FALSE(source.held(state));
        EXPECT_FALSE(source.pressed(state));
    }

    // One wheel notch counts 120, so two give 240. Like a press, the movement is kept through a
    // frame without ticks and cleared by the next tick.
    inject.wheel(2);
    runFrame(*engine, 0);
    EXPECT_EQ(state.wheelDelta, 240);
    runFrame(*engine, 1);
    EXPECT_EQ(state.wheelDelta, 0);
}

TEST_F(EngineInputTest, AltEnterSwitchesFullScreenOncePerPress) {
    KInputInjector& inject = *injector;
    KWindow* window = game().getWindow();
    // Reads the option anew at each call, as the key combination is expected to change the option
    // itself and not just the window.
    auto fullscreenOption = [this] { return HoGameOptions::wholeValue(game().options.fullscreen); };

    inject.keyDown(kKeyEnter); // Enter alone does nothing
    runFrame(*engine, 2);
    inject.keyUp(kKeyEnter);
    runFrame(*engine, 1);
    EXPECT_EQ(fullscreenOption(), 0);

    inject.keyDown(kKeyAlt);
    inject.keyDown(kKeyEnter);
    // This makes 12 ticks with both keys down. A switch per tick or per frame would come out even
    // and leave the option at 0.
    for (int frame = 0; frame < 4; ++frame)
        runFrame(*engine, 3);
    EXPECT_EQ(fullscreenOption(), 1) << "however long Enter stays down";
    EXPECT_TRUE(engine->fullscreenState);
    EXPECT_TRUE(window->isFullscreen());

    // Only Enter is released; Alt stays down, so a new press of Enter is enough for the next
    // switch.
    inject.keyUp(kKeyEnter);
    runFrame(*engine, 1);
    inject.keyDown(kKeyEnter);
    runFrame(*engine, 1);
    EXPECT_EQ(fullscreenOption(), 0);
    EXPECT_FALSE(engine->fullscreenState);
    EXPECT_FALSE(window->isFullscreen());
}

} // namespace

namespace {

TEST_F(EngineInputTest, OptionsApplyWhileAContentSetIsBeingBuilt) {
    // The flag is set by hand and no thread runs, so the test has to clear it again at the end.
    engine->loadingInProgress = true; // as while the content-change thread runs
    game().options.fullscreen.setNumber(1);
    runFrame(*engine, 1);
    EXPECT_TRUE(engine->fullscreenState) << "the window follows the option during the change";
    EXPECT_TRUE(game().getWindow()->isFullscreen());
    engine->loadingInProgress = false;
}

// While paused, the engine neither ticks nor polls, although the window still handles its events.
TEST_F(EngineInputTest, PauseHoldsTheFrameAndResumeRunsOneTick) {
    HoContent* content = asContent(engine->current());
    int ticks = content->tickState().ticks();
    game().pauseGame();
    EXPECT_FALSE(engine->active);
    injector->keyDown(kKeySpace);
    runFrame(*engine, 5);
    EXPECT_EQ(content->tickState().ticks(), ticks);
    EXPECT_FALSE(engine->input.keyHeld[kKeySpace]) << "no polling while paused";

    game().resumeGame();
    EXPECT_TRUE(engine->active);
    // Nine ticks are owed but one runs, so the content does not jump ahead after a pause. The key
    // is still down, so this first poll finds it held.
    runFrame(*engine, 9);
    EXPECT_EQ(content->tickState().ticks(), ticks + 1) << "the time spent away is not made up";
    EXPECT_TRUE(engine->input.keyHeld[kKeySpace]);
}

} // namespace

TEST_F(EngineTest, InterfaceFontsAndLocalizationLoadAtInit) {
    // The demo fonts and texts, copied into this game folder.
    for (const char* file : {"data/texts/fonts.cfg", "data/texts/font_1.ktext", "data/texts/font_1_0.png",
                             "data/texts/Localization.xml", "data/texts/Localization.cfg"})
        testsupport::writeFile(file, testsupport::readFile(testsupport::sourceDir() / file));
    // Font 1 exists in the copied files and font 9 does not. A font that cannot be found gives
    // null and does not end the engine.
    writeData("main=main\n", "textures.atlas_format=png\nhud.tooltip.font=1\nhud.inventory.font=9\n");
    HoEngine* engine = startEngine();
    ASSERT_FALSE(engine->ended);
    ASSERT_NE(engine->getFont(1), nullptr) << "acquired as the tooltip font";
    // Number 0 leads to the same font object as number 1 here, the only font that was loaded.
    EXPECT_EQ(engine->getFont(0), engine->getFont(1));
    EXPECT_EQ(engine->getFont(2), nullptr) << "never used, so not loaded";
    EXPECT_EQ(engine->getFont(9), nullptr);
    EXPECT_STREQ(engine->getLocalizedText("menu_play"), "Play");
    EXPECT_EQ(engine->getLocalizedText("no_such_key"), nullptr);
    // The form with a number returns an optional, empty for an unknown key, while the form without
    // one returns a null pointer.
    EXPECT_FALSE(engine->getLocalizedText("no_such_key", 2).has_value());
    EXPECT_EQ(engine->getLocalizedText("menu_play", 1), "Play");
    // 0x416 is a Cyrillic letter.
    EXPECT_TRUE(KTrueText::isDrawable(0x416)) << "the character sets reached the faces";
}

// The expected values follow pivot + (x - pivot) * scale. With pivot 1280 and scale 0.5, x = 0
// gives 1280 - 640 = 640, and x = 256 gives 1280 - 512 = 768.
TEST(EngineText, UnscaleAndPositionsShareTheScreenCentre) {
    // A wide layout at half scale: text at the centre stays there.
    HoTextDrawing wide(HoTextView{0.5f, 1280, 768});
    EXPECT_FLOAT_EQ(wide.mapX(1280), 1280);
    EXPECT_FLOAT_EQ(wide.mapY(768), 768);
    EXPECT_FLOAT_EQ(wide.mapX(0), 640);
    // A standard layout inside a wide one: the pivot is the visible centre (with its left offset),
    // so a text at that centre does not move.
    HoTextDrawing offset(HoTextView{0.5f, 256 + 1024, 768});
    EXPECT_FLOAT_EQ(offset.mapX(1280), 1280);
    EXPECT_FLOAT_EQ(offset.mapX(256), 768);
}

TEST_F(EngineTest, SoundsPlayWhileTheEngineHoldsAContentSet) {
    testsupport::writeFile("data/sounds/click.wav",
                           testsupport::readFile(testsupport::sourceDir() / "data/sounds/click.wav"));
    writeData("main=main\n");
    // Opened before the engine, so the engine finds a device that needs no sound hardware.
    ASSERT_TRUE(KSoundDevice::openLoopback(44100)); // stands in for the player's device
    HoEngine* engine = startEngine();
    HoSound* click = engine->resources->getSound("data/sounds/click", true);
    ASSERT_NE(click, nullptr);
    ASSERT_NE(click->kitSound, nullptr);
    asContent(engine->current())->fadeAlpha = 0.5f;
    click->play(1, false, false, 0, 1);
    EXPECT_TRUE(click->kitSound->isPlaying());
    // 0.75 * 0.5 = 0.375, which is 37.5 on a scale of 100 and is rounded up to 38.
    EXPECT_EQ(click->kitSound->getVolume(), 38) << "sfx 0.75 times the content set's fade 0.5";
    // The click pointer must not be used after this line, as the engine's resources go with it.
    game().engine.reset();
    EXPECT_FALSE(KSoundDevice::isOpen()) << "the engine shuts the sound system down";
}

TEST_F(EngineTest, RuntimeSoundLoadingFromGameXmlDecidesWhetherFinishedSoundsLetGo) {
    testsupport::writeFile("data/sounds/click.wav",
                           testsupport::readFile(testsupport::sourceDir() / "data/sounds/click.wav"));
    writeData("main=main\n");
    for (bool runtimeLoading : {false, true}) {
        SCOPED_TRACE(runtimeLoading ? "RuntimeSoundLoading on" : "RuntimeSoundLoading off");
        testsupport::writeFile("game.xml", std::string("<Game><ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight>"
                                                       "<SafeGameName>EngineTest</SafeGameName><RuntimeSoundLoading>") +
                                               (runtimeLoading ? "1" : "0") + "</RuntimeSoundLoading></Game>");
        game().engine.reset();
        // The settings belong to the game object, so a new one has to read the changed game.xml.
        // The engine is deleted first because it runs on that game.
        game_.reset();
        ASSERT_TRUE(game().loadSettings());
        ASSERT_EQ(game().settings.RuntimeSoundLoading, runtimeLoading);
        ASSERT_TRUE(KSoundDevice::openLoopback(44100));
        HoEngine* engine = startEngine();
        HoSound* click = engine->resources->getSound("data/sounds/click", true);
        ASSERT_NE(click->kitSound, nullptr);
        click->playReferenced = true; // the play's own reference
        click->play(1, false, false, 0, 1);
        // Room for 441 stereo frames, which is 10 ms at 44100 Hz. The loop below thus plays at
        // most 10 s of sound and ends early when the click does.
        std::vector<float> out(2 * 441);
        for (int i = 0; i < 1000 && click->kitSound->isPlaying(); ++i)
            KSoundDevice::render(out.data(), 441);
        ASSERT_FALSE(click->kitSound->isPlaying());
        // The end of a sound is noticed in a frame, so one has to run before the reference can be
        // dropped.
        runFrame(*engine, 1);
        // The play holds the only reference. With runtime loading it is given back when the sound
        // ends, the count falls to 0 and the sound data is freed; without it both stay.
        EXPECT_EQ(click->useCount, runtimeLoading ? 0 : 1);
        EXPECT_EQ(click->kitSound != nullptr, !runtimeLoading) << "kept loaded until the content set stops it";
    }
}
