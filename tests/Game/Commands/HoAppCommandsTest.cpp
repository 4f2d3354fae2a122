/*
 * Runs the script commands that act on the whole application: ending and restarting the engine,
 * switching between content sets, opening links, copying extras and taking screenshots. Script
 * text runs in the scene "start" of the current set, and the test then looks at the engine, the
 * recorded engine messages, the printed lines or the disk. Messages pile up until they are taken,
 * so a test that expects an exact list has to take the earlier ones first. Sets are built on a
 * content thread, which is joined before its result is read.
 */
#include "../Content/ContentFixture.h"

#include "Core/App/EContentInfo.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KSystem.h"
#include "Platform/System/KUrlOpener.h"
#include "Platform/System/KWindow.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two sets: "main" (scenes start and hall) and "second"; the script errors and engine messages
// are recorded.
class AppCommandsTest : public ::testing::Test {
protected:
    // The files have to exist before the engine starts, so start() comes last. The two functions
    // of the start script print the path they are given, which is how the extras test sees that a
    // save was reported.
    void SetUp() override {
        fixture.writeSet("startup=start\nscenes.paths.gameplay=scenes/\n", {"data/c/scenes/start/start", "data/c/scenes/hall/hall"});
        fixture.write("data/content.cfg", "main=c\nsecond=d\n");
        fixture.write("data/d/scenes.cfg", "data/d/scenes/start/start\ndata/d/scenes/yard/yard\n");
        fixture.write("data/c/scenes/start/start.script",
                      "fun on_wallpaper_saved %p {\n print wallpaper %p\n}\n"
                      "fun on_soundtrack_saved %p {\n print soundtrack %p\n}\n");
        // "local" is configured like the others but holds a file address: the links test expects
        // it to open nothing.
        fixture.write("links.cfg", "help=https://example.invalid/help\ndefault_link=https://example.invalid/\n"
                                   "survey_link=https://example.invalid/survey\nlocal=file:///etc/passwd\n");
        start();
    }

    // Called again after a restart, because the message callback belongs to one engine and a new
    // engine has none until it is set here. Frames run, 200 at most, until a main scene is up.
    void start() {
        HoEngine& engine = fixture.startEngine();
        engine.messageUserData = &messages;
        // The lambda captures nothing; the vector it fills arrives through the user pointer set
        // above.
        engine.messageCallback = [](const char* text, void* user, HoEngine*) {
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        };
        for (int i = 0; i < 200 && !fixture.current().scenes().mainScene(); ++i)
            fixture.frame(1);
        ASSERT_NE(fixture.current().scenes().mainScene(), nullptr);
    }

    HoEngine& engine() { return *fixture.game().engine; }

    // The scene is looked up anew for each call, since a restart or a change of set replaces it.
    // It is found even when another scene is the main one: after "restart hall" the next statement
    // still runs in "start".
    void run(const std::string& text) { fixture.runInScene(*fixture.current().scenes().findScene("start"), text); }

    // Hands over the messages and leaves the list empty, so the next check sees just what came
    // after this one.
    std::vector<std::string> takeMessages() {
        std::vector<std::string> taken;
        taken.swap(messages);
        return taken;
    }

    ContentFixture fixture;
    std::vector<std::string> messages;
};

bool endsWith(const std::string& text, const std::string& end) {
    // The length is compared first because the subtraction would wrap around for a text shorter
    // than its ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(AppCommandsTest, QuitEndsTheRunAndRestartRebuildsTheEngineAtItsScene) {
    run("quit");
    EXPECT_TRUE(engine().ended);
    EXPECT_FALSE(engine().restart);
    EXPECT_EQ(HoEngine::restartScene(), "");

    struct Case {
        const char* script;
        const char* opens;
    } cases[] = {{"restart hall", "hall"}, {"restart", "start"}};
    // The order of the rows matters: the bare "restart" runs while hall is the main scene and
    // still opens start.
    for (const Case& c : cases) {
        run(c.script);
        EXPECT_TRUE(engine().ended && engine().restart) << c.script;
        // The application's step drops the engine; the next builds a new one.
        fixture.game().step();
        ASSERT_EQ(fixture.game().engine, nullptr) << c.script;
        // Builds the next engine and hooks the messages up again, so that the next row has a scene
        // to run in.
        start();
        EXPECT_STREQ(fixture.current().scenes().mainScene()->fullName, c.opens) << c.script;
    }
}

// The statements build on each other: the lists, the generated set "gen" and the pushed set carry
// over from one step to the next.
TEST_F(AppCommandsTest, ContentChangesReportWhatTheyCannotDo) {
    HoContent& main = fixture.current();
    // Changing to the running set gives a warning, yet still raises content_loaded once and notes
    // the name as pending.
    run("change_content main");
    EXPECT_EQ(main.scenes().findScene("start")->scriptContext()->findOrCreateSignal("content_loaded")->pending, 1);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Error: Warning: You are changing to content you already are in."});
    EXPECT_STREQ(main.pendingContentName(), "main");

    run("change_content nowhere");
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Error: The requested content \"nowhere\" does not exist!"});
    EXPECT_FALSE(engine().buildingContent());

    // $names_00 and $names_01 are cells of the list $names. The number 5 is not taken as a scene,
    // so one scene remains; the folder "d" is the one content.cfg gives for "second".
    run("set $names_00 yard\nset $names_01 5\ngenerate_content gen second $names");
    const EGeneratedContentInfo* generated = engine().findGeneratedContent(HoEngine::intern("gen"));
    ASSERT_NE(generated, nullptr);
    ASSERT_EQ(generated->scenes.count(), 1);
    EXPECT_STREQ(generated->scenes[0], "yard");
    EXPECT_STREQ(generated->folder, "d");

    // $numbers holds just a number, so no scene is left and the first statement fails; the second
    // fails on its unknown original set.
    run("set $numbers_00 1\ngenerate_content gen second $numbers\ngenerate_content gen2 nothing $names");
    EXPECT_EQ(takeMessages(), (std::vector<std::string>{"Error: Minimum one scene must exist!",
                                                        "Error: The requested original content \"nothing\" does not exist!"}));
    EXPECT_EQ(engine().findGeneratedContent(HoEngine::intern("gen")), generated) << "the earlier description stays";

    // $names_01 still holds 5, so the list again yields a single scene.
    run("set $names_00 start\ngenerate_content gen second $names");
    const EGeneratedContentInfo* again = engine().findGeneratedContent(HoEngine::intern("gen"));
    ASSERT_EQ(again->scenes.count(), 1) << "replaced, not appended";
    EXPECT_STREQ(again->scenes[0], "start");

    run("change_content gen");
    // The new set is built on the content thread; next() is read after the join.
    engine().joinContentThread();
    auto* next = static_cast<HoContent*>(engine().next());
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->name, "gen");
    EXPECT_NE(next->scenes().findScene("start"), nullptr);

    // With nothing pushed, pop gives one error; push without a name gives two, one for the empty
    // name and one for the failed lookup.
    run("pop_content\npush_content");
    EXPECT_EQ(takeMessages(), (std::vector<std::string>{"Error: Pushed content is not exist!",
                                                        "Error: Content name is empty",
                                                        "Error: The requested content \"\" does not exist!"}));
    // Naming the running set keeps nothing: it only raises content_loaded, and a later push works.
    run("push_content main");
    engine().joinContentThread();
    EXPECT_EQ(engine().pushed(), nullptr);
    EXPECT_TRUE(takeMessages().empty());
    run("push_content second");
    engine().joinContentThread();
    // pushed() is the set that was put aside, here main, not the one that was asked for.
    EXPECT_EQ(engine().pushed(), &main);
    run("push_content second");
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Error: Pushed content exist!"});
}

TEST_F(AppCommandsTest, LinksOpenOnlyConfiguredWebAddresses) {
    std::vector<std::string> opened;
    // The handler is static and refers to a local vector, so it has to be taken out again before
    // the test ends.
    KUrlOpener::setHandler([&opened](const std::string& url) { opened.push_back(url); });
    run("open_link help\nsurvey\nopen_link local");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/help", "https://example.invalid/survey"}));
    EXPECT_TRUE(takeMessages().empty());

    opened.clear();
    // An unknown key opens the default link and leaves a message naming the key.
    run("open_link nope");
    KUrlOpener::setHandler(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/"});
    EXPECT_EQ(takeMessages(),
              std::vector<std::string>{"There are no link  with \"nope\" key! Default page is https://example.invalid/!"});
}

TEST_F(AppCommandsTest, ExtrasAreCopiedIntoTheDocumentsFolder) {
    fixture.write("CE/wallpapers/demo_wallpaper01_1024x768.jpg", "wallpaper");
    fixture.write("CE/soundtrack/track01.ogg", "one");
    fixture.write("CE/soundtrack/track02.ogg", "two");
    const std::filesystem::path extras = std::filesystem::path(KSystem::getDocumentsFolder()) / "ContentTestCE";
    // Throws away what was printed so far, so that the check below sees just the saves.
    fixture.printed();

    // Each statement has one unusable argument: size 0, size 7, wallpaper number 0, and a name
    // that steps out of its folder. None may print a path.
    run("save_wallpapers demo 1 0\nsave_wallpapers demo 1 7\nsave_wallpapers demo 0 2\nsave_wallpapers ../x 1 2");
    EXPECT_FALSE(std::filesystem::exists(extras / "demo_wallpaper01_1024x768.jpg"));
    EXPECT_TRUE(fixture.printed().empty());
    // Number 1 and size 2 give the file wallpaper01 at 1024x768. Number 2 has no source file.
    run("save_wallpapers demo 1 2\nsave_wallpapers demo 2 2");
    const std::string wallpaper = (extras / "demo_wallpaper01_1024x768.jpg").string();
    EXPECT_EQ(testsupport::readFile(wallpaper), "wallpaper");
    EXPECT_EQ(fixture.printed(), std::vector<std::string>{"wallpaper " + wallpaper}) << "a missing source calls nothing";

    // Two tracks are copied but the callback runs once, with the folder instead of a file.
    run("save_soundtrack");
    EXPECT_EQ(testsupport::readFile(extras / "soundtrack/track01.ogg"), "one");
    EXPECT_EQ(testsupport::readFile(extras / "soundtrack/track02.ogg"), "two");
    EXPECT_EQ(fixture.printed(), std::vector<std::string>{"soundtrack " + (extras / "soundtrack").string()});
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& png) {
    // The bytes are stored highest first. Each goes through uint8_t so that a value above 127 does
    // not turn negative: 0, 0, 1, 54 gives 256 + 54 = 310.
    auto at = [&png](size_t i) {
        return int(uint8_t(png[i])) << 24 | int(uint8_t(png[i + 1])) << 16 | int(uint8_t(png[i + 2])) << 8 |
               int(uint8_t(png[i + 3]));
    };
    // The width starts at byte 16 and the height at byte 20, four bytes each, so fewer than 24
    // bytes cannot be read and count as 0 by 0.
    return png.size() < 24 ? std::pair{0, 0} : std::pair{at(16), at(20)};
}

TEST_F(AppCommandsTest, AScreenshotIsTakenFromTheNextFrameWithoutAnExtraTick) {
    KWindow window;
    ASSERT_TRUE(window.createGameWindow(320, 240, 32, true, "screenshot"));
    // The screen rectangle is global; it is kept here and put back at the end for the tests that
    // follow.
    const float saved[4] = {screenLeft, screenTop, screenWidth, screenHeight};
    screenLeft = 10;
    screenTop = 6;
    screenWidth = 300;
    screenHeight = 220;
    const std::filesystem::path extras = std::filesystem::path(KSystem::getDocumentsFolder()) / "ContentTestCE";
    HoContent& main = fixture.current();
    // Counts the ticks from running the statement until its "after" block prints, one frame at a
    // time; -1 when 20 frames were not enough. The count of a plain statement is the measure for
    // the screenshot.
    auto ticksToAfter = [&](const std::string& first) {
        fixture.printed();
        run(first + "\nafter 0.05 {\n print after\n}");
        const int32_t start = main.tickState().ticks();
        for (int i = 0; i < 20; ++i) {
            fixture.frame(1);
            for (const std::string& line : fixture.printed())
                if (line == "after")
                    return main.tickState().ticks() - start;
        }
        return -1;
    };
    const int plain = ticksToAfter("set $x 1");
    EXPECT_EQ(ticksToAfter("screenshoot 1"), plain);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(extras))
        files.push_back(entry.path().filename());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].string();
    EXPECT_EQ(name.rfind("main_start_", 0), 0u) << name;
    EXPECT_TRUE(endsWith(name, ".png")) << name;
    // The picture reaches from the origin to the far edges of the screen rectangle: 10 + 300 wide
    // and 6 + 220 high.
    EXPECT_EQ(pngSize(testsupport::readFile(extras / name)), (std::pair{310, 226}));

    // Without its argument the command names the file by itself instead of by set and scene, so
    // the earlier file is not counted below.
    run("screenshoot");
    fixture.frame(1);
    int plainNames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(extras))
        plainNames += entry.path().filename().string().rfind("screenshoot_", 0) == 0;
    EXPECT_EQ(plainNames, 1);
    screenLeft = saved[0];
    screenTop = saved[1];
    screenWidth = saved[2];
    screenHeight = saved[3];
}

} // namespace
