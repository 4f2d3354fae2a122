/*
 * Runs HoGame with windows and files in an isolated home folder and checks the window plan, the
 * splash, the choice of graphics set, pausing and shutdown. The constructor already reads
 * game.xml, so a test writes that file first, then builds the game, then calls makeStatePath() and
 * start(). Input is injected into the window and takes effect when events are processed. Fake
 * canvases and content sets record the calls they get. The screen measures, globalScale and
 * pauseRecord are globals, so they carry over from one game to the next.
 */
#include "Core/App/HoContentSet.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoScreen.h"
#include "Core/App/SplashSequence.h"
#include "Platform/System/KInput.h"
#include "Platform/System/KInputInjector.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KWindow.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Gives each test its own home folder and makes it the current one, so that game.xml and the saved
// options of one test cannot reach another.
class GameFolder : public ::testing::Test {
protected:
    void writeGameXml(const std::string& fields) { testsupport::writeFile("game.xml", "<Game>" + fields + "</Game>"); }

    // Must stay above inside_, which is initialized from its path.
    testsupport::IsolatedHome home_;
    testsupport::CurrentFolder inside_{home_.path()};
};

TEST_F(GameFolder, WindowPlanFollowsTheDisplay) {
    HoGame game; // read defaults: 2048 x 1536, wide 2560, wide screen on
    struct Case {
        const char* what;
        int desktopWidth, desktopHeight;
        bool everythingFits;
        HoWindowPlan expected;
        float left, width;
    };
    // The windowed size is half the game size when that fits: 2560 x 1536 gives 1280 x 768.
    // Otherwise a smaller size of the same shape is used, 1000 x 600 or 800 x 600. The standard
    // picture sits in the middle of the wide one, so its left edge is (2560 - 2048) / 2 = 256.
    const Case cases[] = {
        {"wide display", 1920, 1080, true, {1280, 768, 2560, 1536}, 0, 2560},
        {"4:3 display falls back to the standard width", 1600, 1200, true, {1024, 768, 2048, 1536}, 256, 2048},
        {"small wide display", 1920, 1080, false, {1000, 600, 2560, 1536}, 0, 2560},
        {"small 4:3 display", 1024, 768, false, {800, 600, 2048, 1536}, 256, 2048},
    };
    for (const Case& c : cases) {
        // Set again for each case, because planning for a 4:3 display switches the screen measures
        // to the standard width and the next case must start from the wide one.
        game.wideScreenInUse = game.settings.WideScreen;
        game.updateScreenRect();
        // The callback gives the same answer for every size, so it alone decides between the large
        // and the small window. The first and third cases have the same desktop and differ only in
        // this answer.
        HoWindowPlan plan =
            game.planWindow(c.desktopWidth, c.desktopHeight, [&c](int, int) { return c.everythingFits; });
        EXPECT_EQ(plan.windowedWidth, c.expected.windowedWidth) << c.what;
        EXPECT_EQ(plan.windowedHeight, c.expected.windowedHeight) << c.what;
        EXPECT_EQ(plan.gameWidth, c.expected.gameWidth) << c.what;
        EXPECT_EQ(plan.gameHeight, c.expected.gameHeight) << c.what;
        EXPECT_EQ(screenLeft, c.left) << c.what;
        EXPECT_EQ(screenWidth, c.width) << c.what;
        // The centre is measured from the left edge of the visible picture: 1024 on the standard
        // screen, without the 256 of screenLeft.
        EXPECT_EQ(screenCenterX, c.width / 2) << c.what;
    }

    // With the wide screen off, a wide display does not turn it on: the plan stays at the standard
    // width.
    game.wideScreenInUse = false;
    game.updateScreenRect();
    HoWindowPlan standard = game.planWindow(1920, 1080, [](int width, int) { return width <= 1024; });
    EXPECT_EQ(standard.windowedWidth, 1024);
    EXPECT_EQ(standard.gameWidth, 2048);
}

// A canvas that remembers what the splash did.
class RecordingCanvas : public SplashCanvas {
public:
    // The names in present are the pictures that exist; loading any other name fails.
    explicit RecordingCanvas(std::vector<std::string> present) : present_(std::move(present)) {}
    // The name is recorded before the lookup, so failed attempts are listed too. A failed load
    // also clears the loaded state left by an earlier picture.
    bool load(const char* name) override {
        tried.push_back(name);
        loaded_ = std::find(present_.begin(), present_.end(), name) != present_.end();
        return loaded_;
    }
    void unload() override { loaded_ = false; }
    bool isLoaded() const override { return loaded_; }
    // A picture twice as wide as high. On the 400 x 300 screen the smaller of 400 / 100 = 4 and
    // 300 / 50 = 6 is the scale, so it is drawn 400 x 200, starting at y = (300 - 200) / 2 = 50.
    float width() const override { return 100; }
    float height() const override { return 50; }
    void drawImage(float x, float y, float w, float h) override { lastImage = {x, y, w, h}; }
    void fillBlack(float, float, float, float, float alpha) override { veil = alpha; }

    std::vector<std::string> tried;
    std::vector<float> lastImage;
    float veil = 0;

private:
    std::vector<std::string> present_;
    bool loaded_ = false;
};

class SplashTest : public GameFolder {
protected:
    void SetUp() override {
        writeGameXml("<ScreenWidth>400</ScreenWidth><ScreenHeight>300</ScreenHeight><WideScreen>0</WideScreen>"
                     "<HDResolution>0</HDResolution><SafeGameName>SplashTest</SafeGameName>");
        game = std::make_unique<HoGame>();
        game->makeStatePath();
        ASSERT_TRUE(game->start());
        // Removes the splash that the game itself started, so that only the sequence made by
        // begin() runs.
        game->splash.reset();
        KInput::reset();
    }
    // Builds and starts a sequence on a canvas with the given pictures. The sequence owns the
    // canvas, so the raw pointer is valid only while that sequence lives. On a second call the new
    // sequence is constructed before the assignment destroys the old one, and references to the
    // old one become invalid.
    SplashSequence& begin(std::vector<std::string> present) {
        auto owned = std::make_unique<RecordingCanvas>(std::move(present));
        canvas = owned.get();
        splash = std::make_unique<SplashSequence>(*game, std::move(owned));
        splash->start();
        return *splash;
    }
    // Runs 10 ms frames up to a time within the current picture, counted from that picture's
    // start, and stops early when the picture changes. The small tolerance keeps rounding in the
    // summed times from causing one frame too many.
    void runUntil(double elapsed) {
        game->frameMilliseconds = 10;
        int index = splash->getIndex();
        while (splash->getElapsed() < elapsed - 1e-6 && splash->getIndex() == index)
            splash->frame();
    }

    // Declared above splash so that it is destroyed after it: the sequence is built on this game.
    std::unique_ptr<HoGame> game;
    std::unique_ptr<SplashSequence> splash;
    RecordingCanvas* canvas = nullptr;
};

// A picture takes 4000 ms: the black veil fades out until 1000, the picture holds until 3000, and
// the veil returns until 4000. At 250 the veil is 1 - 250 / 1000 = 0.75, at 3500 it is 500 / 1000
// = 0.5.
TEST_F(SplashTest, FadesHoldsAndSkipsOnAHeldButton) {
    SplashSequence& s = begin({"splash/splash.png", "data/splash/Vellmoor.png"});
    EXPECT_EQ(s.getIndex(), 0);
    runUntil(250);
    EXPECT_NEAR(canvas->veil, 0.75, 1e-6);
    // Scaled to fit 400 x 300 and centred.
    EXPECT_EQ(canvas->lastImage, (std::vector<float>{0, 50, 400, 200}));

    KInputInjector inject(*game->getWindow());
    inject.press(0);
    inject.release(0);
    game->getWindow()->processEvents();
    runUntil(510);
    // Drops what is latched of the early press, so the skip tested next can only come from the new
    // one.
    KInput::clearLatches();
    EXPECT_NEAR(s.getElapsed(), 510, 1e-6) << "a press during the fade-in does nothing";

    runUntil(1500);
    inject.press(0);
    game->getWindow()->processEvents();
    s.frame();
    // Compared exactly: the frame that sees the button sets the time to 3000 and does not add its
    // own 10 ms.
    EXPECT_EQ(s.getElapsed(), 3000) << "held during the hold: straight to the fade-out";
    inject.release(0);
    game->getWindow()->processEvents();
    KInput::clearLatches();
    runUntil(3500);
    EXPECT_NEAR(canvas->veil, 0.5, 1e-6);

    // Reaching 4000 moves on to the second picture, which is missing, so the same step goes on to
    // the third and starts its time at 0.
    runUntil(4000);
    EXPECT_EQ(s.getIndex(), 2) << "the missing second picture is skipped";
    EXPECT_EQ(s.getElapsed(), 0);
    EXPECT_FALSE(s.isFinished());
    runUntil(4000);
    EXPECT_TRUE(s.isFinished());
    EXPECT_EQ(canvas->tried,
              (std::vector<std::string>{"splash/splash.png", "data/splash/nuv.png", "data/splash/Vellmoor.png",
                                        "data/splash/CorvaneLogoStatic.png"}));
}

// A picture is never stretched to the window: the splash letterboxes it, whatever the option,
// which the window follows again once the splash is gone.
TEST_F(SplashTest, LetterboxesWhileItShowsThenFollowsTheOption) {
    KWindow& window = *game->getWindow();
    for (int option : {0, 1}) {
        game->options.fixed_aspect_ratio.setNumber(float(option));
        begin({"splash/splash.png"});
        EXPECT_TRUE(window.isFixedAspectRatio()) << "option " << option;
        // Destroying the sequence is what hands the window back to the option; no frame has run
        // and the pictures have not ended.
        splash.reset();
        EXPECT_EQ(window.isFixedAspectRatio(), option == 1);
    }
}

TEST_F(SplashTest, ZeroFramesStillAdvanceAndNoPictureEndsAtOnce) {
    SplashSequence& s = begin({"splash/splash.png"});
    // A frame of no length still counts as 0.01 ms, so a clock that stands still cannot hold the
    // splash forever.
    game->frameMilliseconds = 0;
    s.frame();
    EXPECT_DOUBLE_EQ(s.getElapsed(), 0.01);

    // All loads fail inside start(), so the sequence is finished before any frame. The sequence
    // behind s is gone from here on.
    SplashSequence& none = begin({});
    EXPECT_TRUE(none.isFinished());
}

// A size no window can take is told and replaced by its default: the game still starts.
TEST_F(GameFolder, ASizeNoWindowTakesStartsWithTheDefault) {
    writeGameXml("<ScreenWidth>0</ScreenWidth><ScreenHeight>768</ScreenHeight><WideScreen>0</WideScreen>"
                 "<SafeGameName>ZeroWide</SafeGameName>");
    KLog::setEcho(false);
    // Cleared before the game is built, since the constructor reads game.xml and logs the mistake.
    KLog::clear();
    HoGame game;
    KLog::setEcho(true);
    EXPECT_NE(KLog::contents().find("Error in game.xml, line 1: ScreenWidth \"0\" is no screen size (1 to 65536): "
                                    "2048 is used"),
              std::string::npos)
        << KLog::contents();
    ASSERT_TRUE(game.makeStatePath());
    ASSERT_TRUE(game.start());
    EXPECT_EQ(game.getWindow()->getGameWidth(), 2048);
    game.getWindow()->setQuit(true);
    EXPECT_FALSE(game.frame());
}

TEST_F(GameFolder, GraphicsSetFollowsTheOptionAndTheTextureLimit) {
    writeGameXml("<ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight><WideScreen>0</WideScreen>"
                 "<HDResolution>1</HDResolution><SafeGameName>HdTest</SafeGameName>");
    // Written before start(), which takes the graphics set from the saved option: hd_graphics=0
    // wins although game.xml has HDResolution on.
    testsupport::writeFile(home_.path() / ".local/share/Corvane/HdTest/options.cfg", "fullscreen=0\nhd_graphics=0\n");
    {
        // This game has its own scope because a second game of the same name cannot start while
        // the first one runs.
        HoGame game;
        ASSERT_TRUE(game.makeStatePath());
        ASSERT_TRUE(game.start());
        EXPECT_FALSE(game.hdGraphicsOn);
        EXPECT_EQ(globalScale, 0.5f);

        game.options.hd_graphics.setNumber(0.5f); // whole value 1
        // isHdGraphics() answers from the option, while setHdGraphics() switches the set in use
        // and returns whether that changed anything. Only a whole value above 0 counts as on here:
        // -0.5 rounds to -1 and is off.
        EXPECT_TRUE(game.setHdGraphics(game.isHdGraphics()));
        EXPECT_EQ(globalScale, 1.0f);
        EXPECT_FALSE(game.setHdGraphics(true)) << "no change";
        game.options.hd_graphics.setNumber(-0.5f); // whole value -1
        EXPECT_FALSE(game.isHdGraphics());
        EXPECT_TRUE(game.setHdGraphics(game.isHdGraphics()));
        EXPECT_EQ(globalScale, 0.5f);

        // Software GL offers large textures, so the HD choice survives the next start.
        EXPECT_TRUE(game.checkHdTextureSize());
        // Only the option changes here, and the low set stays in use. The quitting frame saves the
        // option, and the next start picks it up.
        game.options.hd_graphics.setNumber(1);
        game.getWindow()->setQuit(true);
        EXPECT_FALSE(game.frame());
    }
    HoGame again;
    ASSERT_TRUE(again.makeStatePath());
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(again.hdGraphicsOn);
    EXPECT_EQ(globalScale, 1.0f);
}

// A content set that records what the application asks of it around a pause.
struct PauseRecord {
    int draws = 0, pausedDraws = 0, putBacks = 0;
    std::vector<std::string> gameCalls;
};
// The engine creates its sets through the factory, so the test holds no pointer to them and reads
// their calls here.
PauseRecord pauseRecord;

// Does nothing except count the normal draws, the paused draws and the put-backs, and note the
// game functions called by name.
class RecordingSet : public HoContentSet {
public:
    void init() override {}
    void update() override {}
    void tick() override {}
    void renderHud() override { ++pauseRecord.draws; }
    void readSettings() override {}
    void applyInputSettings() override {}
    void reloadProfiles() override {}
    void resumeMusic() override {}
    void raiseContentLoaded() override {}
    void showLoadingPercentage(float) override {}
    void gotoSceneNamed(const char*) override {}
    void callGameFunction(const char* name) override { pauseRecord.gameCalls.emplace_back(name); }
    void putBackCarriedElement() override { ++pauseRecord.putBacks; }
    void drawPaused() override { ++pauseRecord.pausedDraws; }
};

TEST_F(GameFolder, FocusLossPausesEveryFrameAndComingBackResumesOnce) {
    writeGameXml("<ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight><WideScreen>0</WideScreen>"
                 "<SafeGameName>PauseTest</SafeGameName>");
    testsupport::writeFile(home_.path() / ".local/share/Corvane/PauseTest/options.cfg", "fullscreen=0\nmusic=0.5\n");
    testsupport::writeFile(home_.path() / "data/content.cfg", "main=main\n"); // else the engine ends the run
    // The factory is shared by the whole program, so the one in place is kept and put back at the
    // end.
    HoContentFactory before = contentFactory();
    installContentFactory([](HoEngine*, const char*, const char*) -> std::unique_ptr<HoContentSet> {
        return std::make_unique<RecordingSet>();
    });
    pauseRecord = {};
    HoGame game;
    ASSERT_TRUE(game.makeStatePath());
    ASSERT_TRUE(game.start());
    game.splash.reset();
    game.getWindow()->setFixedFrameTime(10);
    EXPECT_FALSE(game.getWindow()->isFullscreen());
    KInputInjector inject(*game.getWindow());

    ASSERT_TRUE(game.frame());
    EXPECT_EQ(game.getPauseCount(), 0);
    EXPECT_EQ(pauseRecord.draws, 1);
    inject.focus(false);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(game.frame());
    // Pauses can outnumber the three frames, so the count is kept and later checks compare with
    // it.
    int paused = game.getPauseCount();
    EXPECT_GE(paused, 3);
    EXPECT_EQ(pauseRecord.putBacks, paused) << "the carried element goes back at every pause";
    EXPECT_EQ(pauseRecord.draws, 1) << "paused frames draw the paused picture only";
    EXPECT_EQ(pauseRecord.pausedDraws, 3);
    EXPECT_TRUE(pauseRecord.gameCalls.empty());
    inject.focus(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(game.frame());
    EXPECT_EQ(game.getResumeCount(), 1);
    EXPECT_EQ(game.getPauseCount(), paused);
    EXPECT_EQ(pauseRecord.pausedDraws, 3);
    // One draw before the pause and three after it: the first frame after the focus returns
    // already draws normally.
    EXPECT_EQ(pauseRecord.draws, 4);
    EXPECT_EQ(pauseRecord.gameCalls, std::vector<std::string>{"on_resume"});

    // A second copy of the game finds the first one running.
    {
        // Has the same settings and state folder as the running game. A refused start leaves no
        // window behind.
        HoGame second;
        ASSERT_TRUE(second.makeStatePath());
        EXPECT_FALSE(second.start());
        EXPECT_EQ(second.getWindow(), nullptr);
    }
    EXPECT_NE(KLog::contents().find("PauseTest is already running"), std::string::npos);

    // Changed in memory only; the quitting frame below has to write it.
    game.options.sfx.setNumber(0.25f);
    inject.quit();
    EXPECT_FALSE(game.frame());
    EXPECT_EQ(game.getWindow(), nullptr);
    EXPECT_EQ(pauseRecord.gameCalls, (std::vector<std::string>{"on_resume", "on_cleanup"}));
    installContentFactory(before);
    // Music comes from the old file, sfx from the change above and the rest from the defaults: the
    // two lines of the old file have become all eight.
    EXPECT_EQ(testsupport::readFile(home_.path() / ".local/share/Corvane/PauseTest/options.cfg"),
              "fullscreen=0\nhardware_cursor=0\nmusic=0.500\ncutscene_music=0.750\nsfx=0.250\nvoice=0.750\n"
              "fixed_aspect_ratio=0\nhd_graphics=1\n");
}

} // namespace
