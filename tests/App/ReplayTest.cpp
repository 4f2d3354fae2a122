#include "Platform/Images/KPngWriter.h"
#include "ReplayDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeWhitePicture(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::vector<uint8_t> white(64 * 48 * 4, 255);
    ASSERT_TRUE(KPngWriter::writeFile(path.string(), 64, 48, white.data()));
}

// A small game folder: two white splash pictures, the second of the list missing.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::writeFile(data_.path() / "game.xml",
                               "<Game><ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight>"
                               "<WideScreen>0</WideScreen><HDResolution>0</HDResolution>"
                               "<SafeGameName>ReplayTest</SafeGameName></Game>");
        writeWhitePicture(data_.path() / "splash/splash.png");
        writeWhitePicture(data_.path() / "data/splash/Vellmoor.png");
        testsupport::writeFile(data_.path() / "data/content.cfg", "main=main\n"); // else the engine ends the run
    }

    ReplayResult replay(const std::string& text) {
        ReplayScript script;
        std::string error;
        EXPECT_TRUE(script.parse(text, error)) << error;
        return runReplay(script, data_.path().string());
    }

    testsupport::IsolatedHome home_;
    testsupport::TempDir data_;
};

TEST_F(ReplayTest, SplashFadesHoldsSkipsAndClosingWritesTheOptions) {
    testsupport::TempDir out;
    testsupport::CurrentFolder inOut(out.path());
    ReplayResult result = replay(R"(# fade in, hold, fade out; the missing picture is skipped
frame 10
at 100 brightness 15 40
at 500 brightness 115 140
at 900 brightness 220 235
at 2000 brightness 250 255
at 2000 screenshot held.png
at 3500 brightness 115 140
at 3990 brightness 0 10
at 4100 brightness 15 40
at 4500 press
# a press during the fade-in does nothing; one during the hold ends the hold
at 4600 release
at 4700 brightness 170 190
at 5500 press
at 5600 release
at 6600 brightness 0 5
at 100 log state path is
never LOW MEMORY
end 7000
)");
    EXPECT_TRUE(result.passed());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    EXPECT_GE(result.frames, 700);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (out.path() / "held.png").c_str()));
    png_image_free(&image);

    EXPECT_EQ(testsupport::readFile(home_.path() / ".local/share/Corvane/ReplayTest/options.cfg"),
              "fullscreen=1\nhardware_cursor=0\nmusic=0.750\ncutscene_music=0.750\nsfx=0.750\nvoice=0.750\n"
              "fixed_aspect_ratio=0\nhd_graphics=1\n");
}

TEST_F(ReplayTest, FailedCheckpointsAreReported) {
    ReplayResult result = replay("at 500 brightness 250 255\nat 600 log no such line\nnever ReplayTest\nend 700\n");
    EXPECT_FALSE(result.passed());
    ASSERT_EQ(result.failures.size(), 3u);
    EXPECT_NE(result.failures[0].find("line 1"), std::string::npos) << result.failures[0];
    EXPECT_NE(result.failures[1].find("no such line"), std::string::npos) << result.failures[1];
    EXPECT_NE(result.failures[2].find("ReplayTest"), std::string::npos) << result.failures[2];

    ReplayResult early = replay("at 100 quit\nat 2000 brightness 0 255\n");
    EXPECT_FALSE(early.passed());
    ASSERT_EQ(early.failures.size(), 1u);
    EXPECT_NE(early.failures[0].find("not reached"), std::string::npos);
}

TEST(DemoGame, ShowsItsFirstSplashPicture) {
    testsupport::IsolatedHome home;
    ReplayScript script;
    std::string error;
    // Presses cut the splash pictures' holds short; then the main set's game scene computes
    // 2 + 3 * 4 in its init and reports it once its 0.2 s signal fires.
    ASSERT_TRUE(script.parse("at 10 brightness 0 3\nat 2000 brightness 30 200\n"
                             "at 2050 press\nat 2100 release\nat 4200 press\nat 4250 release\n"
                             "at 6300 press\nat 6350 release\nat 8400 press\nat 8450 release\n"
                             "at 10500 log scripts ready 14\nend 10600\n",
                             error))
        << error;
    ReplayResult result = runReplay(script, testsupport::sourceDir().string());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    EXPECT_NE(result.log.find("HiddenObjectDemo"), std::string::npos);
}

TEST(ReplayScript, BadLinesNameTheirLine) {
    const char* bad[] = {"bogus",
                         "at x move 1 2",
                         "at 10 move 1",
                         "at 10 key NoSuchKey",
                         "at 10 brightness 5 1",
                         "at 10 press middle",
                         "frame 0",
                         "at 10 focus maybe",
                         "at 10 screenshot",
                         "at 10 dance"};
    for (const char* line : bad) {
        ReplayScript script;
        std::string error;
        EXPECT_FALSE(script.parse(std::string("# first\n") + line + "\n", error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << line << ": " << error;
    }
    ReplayScript script;
    std::string error;
    ASSERT_TRUE(script.parse("at 300 key Escape\nat 100 text hello there\nat 200 click right\n", error)) << error;
    ASSERT_EQ(script.actions.size(), 3u);
    EXPECT_EQ(script.actions[0].text, "hello there") << "actions run in time order";
    EXPECT_EQ(script.actions[1].value, 1);
    EXPECT_EQ(script.endTime(), 1300);
}

} // namespace
