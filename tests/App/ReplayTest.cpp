/*
 * Runs short replay scripts against throwaway game folders and checks what the replay driver
 * reports: whether the run passed, its failures in order, its log and its frame count. The fixture
 * writes a minimal game, and its replay helper parses a script and plays it there, so several runs
 * within one test share the same game folder and home. Most tests first delete the splash pictures
 * and write a small game script whose prints, variables and signals give the replay something to
 * check. The closing test needs no game: it feeds the parser bad lines and looks at the sorted
 * actions.
 */
#include "Platform/Images/KPngWriter.h"
#include "ReplayDriver.h"
#include "support/TestEnvironment.h"
#include "support/ToneWav.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes an opaque white RGBA picture, making its folder first. A failed write ends only this
// helper and marks the test failed; the caller goes on. The cast comes first so that the whole
// product is worked out in size_t: 64 x 48 x 4 gives 12288 bytes.
void writeWhitePicture(const fs::path& path, int width = 64, int height = 48) {
    fs::create_directories(path.parent_path());
    std::vector<uint8_t> white(static_cast<size_t>(width) * height * 4, 255);
    ASSERT_TRUE(KPngWriter::writeFile(path.string(), width, height, white.data()));
}

// Counts the places where part starts in text. The search moves on by one character, not by the
// length of part, so overlapping matches count too: "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A small game folder: two white splash pictures, the second of the list missing.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The SafeGameName matters beyond this file: it is the folder in which options.cfg is
        // looked for below, and the word that "never ReplayTest" has to find in the log.
        testsupport::writeFile(data_.path() / "game.xml",
                               "<Game><ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight>"
                               "<WideScreen>0</WideScreen><HDResolution>0</HDResolution>"
                               "<SafeGameName>ReplayTest</SafeGameName></Game>");
        // The two pictures lie in different folders, so a test that wants no splash has to remove
        // both "splash" and "data/splash".
        writeWhitePicture(data_.path() / "splash/splash.png");
        writeWhitePicture(data_.path() / "data/splash/Vellmoor.png");
        testsupport::writeFile(data_.path() / "data/content.cfg", "main=main\n"); // else the engine ends the run
    }

    // Parses the text and plays it on data_. A parse error is reported but does not stop the run.
    // Calling it again in one test keeps the files of the earlier run, while config lines belong
    // to their own script only.
    ReplayResult replay(const std::string& text) {
        ReplayScript script;
        std::string error;
        EXPECT_TRUE(script.parse(text, error)) << error;
        return runReplay(script, data_.path().string());
    }

    // Members are destroyed in reverse order, so keptBase_, declared first, outlives the home and
    // the game folder.
    testsupport::BaseFolder keptBase_; // the game makes its folder the base
    // Shared by every replay of a test: an options file written by the first run is still there
    // for the second.
    testsupport::IsolatedHome home_;
    testsupport::TempDir data_;
};

TEST_F(ReplayTest, SplashFadesHoldsSkipsAndClosingWritesTheOptions) {
    testsupport::TempDir out;
    // The script names held.png and white.png without a folder, so the current folder decides
    // where the screenshot lands and where the reference is read.
    testsupport::CurrentFolder inOut(out.path());
    // The reference must have the screenshot's size, 1024x768, not the 320x240 of game.xml.
    writeWhitePicture(out.path() / "white.png", 1024, 768);
    // The ranges fit linear fades of one second: 500 ms in gives 255 x 0.5 = 127.5, within 115 to
    // 140. The first picture fades out from 3000 to 4000, and the second starts at 4000. The press
    // at 4500 falls in its fade-in, so 4700 still reads about 178. The press at 5500 ends the
    // hold, and by 6600 the picture is black.
    ReplayResult result = replay(R"(# fade in, hold, fade out; the missing picture is skipped
frame 10
at 100 brightness 15 40
at 500 brightness 115 140
at 900 brightness 220 235
at 2000 brightness 250 255
at 2000 brightness 250 255 in 300 200 20 40
at 2000 screenshot held.png
at 2000 match white.png 3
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
    // The script sets frames of 10 ms and ends at 7000 ms, which makes 700 frames.
    EXPECT_GE(result.frames, 700);

    // Reading the header is enough to show that the screenshot was written and is a PNG; libpng
    // wants the version set before the call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (out.path() / "held.png").c_str()));
    png_image_free(&image);

    // The whole text is compared, so a new option, another default or a changed order must be
    // carried over here.
    EXPECT_EQ(testsupport::readFile(home_.path() / ".local/share/Corvane/ReplayTest/options.cfg"),
              "fullscreen=1\nhardware_cursor=0\nmusic=0.750\ncutscene_music=0.750\nsfx=0.750\nvoice=0.750\n"
              "fixed_aspect_ratio=0\nhd_graphics=1\n");
}

TEST_F(ReplayTest, FailedCheckpointsAreReported) {
    testsupport::TempDir out;
    testsupport::CurrentFolder inOut(out.path());
    writeWhitePicture(out.path() / "white.png", 1024, 768);
    writeWhitePicture(out.path() / "small.png");
    // Failures come in the order the checks run, not in script order: the four checks at 500, then
    // the log check at 600, then "never", which is judged last. By script line that is 1, 4, 5, 6,
    // 2, 3.
    ReplayResult result = replay("at 500 brightness 250 255\nat 600 log no such line\nnever ReplayTest\n"
                                 "at 500 match white.png 3\nat 500 match small.png 3\nat 500 match none.png 3\n"
                                 "end 700\n");
    EXPECT_FALSE(result.passed());
    // Stops the test on a wrong count, since the lines below index all six.
    ASSERT_EQ(result.failures.size(), 6u);
    EXPECT_NE(result.failures[0].find("line 1"), std::string::npos) << result.failures[0];
    EXPECT_NE(result.failures[1].find("white.png by"), std::string::npos) << result.failures[1];
    // A reference of another size is reported with both sizes instead of a difference.
    EXPECT_NE(result.failures[2].find("1024x768, the reference 64x48"), std::string::npos) << result.failures[2];
    EXPECT_NE(result.failures[3].find("cannot read the reference"), std::string::npos) << result.failures[3];
    EXPECT_NE(result.failures[4].find("no such line"), std::string::npos) << result.failures[4];
    EXPECT_NE(result.failures[5].find("ReplayTest"), std::string::npos) << result.failures[5];

    // The range 0 to 255 accepts any picture, so the second line can fail only because the game
    // quit before it.
    ReplayResult early = replay("at 100 quit\nat 2000 brightness 0 255\n");
    EXPECT_FALSE(early.passed());
    ASSERT_EQ(early.failures.size(), 1u);
    EXPECT_NE(early.failures[0].find("not reached"), std::string::npos);
}

// A line timed after the replay's end is never run, so it fails as not reached: a check there
// would otherwise pass unseen.
TEST_F(ReplayTest, ALineAfterTheEndFailsAsNotReached) {
    struct Case {
        const char* script;
        const char* failure; // the one failure's text; null: the replay passes
    };
    // The third row shows that an input step left behind fails just as a check does. The controls
    // move the line or the end, so that the same kind of line is reached.
    const Case cases[] = {
        {"at 100 log state path is\nat 3000 log no such line\nend 500\n", "line 2 (at 3000.000000 ms): not reached"},
        {"at 100 log state path is\nat 300 log no such line\nend 500\n", "no log line has"}, // control: reached, run
        {"at 100 log state path is\nat 3000 click\nend 500\n", "line 2 (at 3000.000000 ms): not reached"},
        {"at 100 log state path is\nat 3000 log state path is\nend 3100\n", nullptr}, // control: before the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ReplayResult result = replay(c.script);
        EXPECT_EQ(result.passed(), c.failure == nullptr);
        EXPECT_EQ(result.failures.size(), c.failure ? 1u : 0u);
        // The index is guarded because the count above is only an EXPECT: a missing failure must
        // not lead to reading an empty vector.
        if (c.failure && !result.failures.empty()) {
            EXPECT_NE(result.failures[0].find(c.failure), std::string::npos) << result.failures[0];
        }
    }
}

// The driver's own steps on a game without splash pictures: a game.cfg value replaced for the
// run reaches the scripts, the loopback mix hears a looping tone, and a relaunch closes the game
// (its options file appears) and starts it again on the same folders.
TEST_F(ReplayTest, ConfigVariablesAudioFilesAndRelaunch) {
    fs::remove_all(data_.path() / "splash");
    fs::remove_all(data_.path() / "data/splash");
    // The value in the file stays 1. The config line gives 42 to the first replay alone, so the
    // later replays here see 1 again.
    testsupport::writeFile(data_.path() / "data/game.cfg", "answer=1\n");
    // The print in init runs once per start, which is how the log shows the number of launches.
    // The tone starts from a signal 0.1 s later, well before the audio check.
    testsupport::writeFile(data_.path() / "data/game.script",
                           "init {\n set ##answer #!answer\n set #own 7\n print started ##answer\n signal ring 0.1\n}\n"
                           "on ring {\n sound tone 1 1\n}\n");
    testsupport::writeFile(data_.path() / "data/sounds/tone.wav", testsupport::toneWav(2));
    // 42.0005 matches 42, so numbers are compared with a small tolerance. Time runs on across the
    // relaunch: the checks at 3000 look at the second start, 1400 ms after the first game closed.
    // The second config line adds a key that game.cfg lacks, with a value of several words.
    ReplayResult result = replay(R"(config answer 42
config added words here
at 1500 var ##answer 42.0005
at 1500 var game::#own 7
at 1500 audio 0.02 1
at 1500 nofile options.cfg
at 1600 relaunch
at 1700 file options.cfg
at 3000 var ##answer 42
at 3000 audio 0.02 1
never Error in script
end 3100
)");
    EXPECT_TRUE(result.passed());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(count(result.log, "started 42"), 2u) << result.log;

    // Each of the four checks is wrong in its own way: another value, an unknown variable, a
    // loudness floor the tone does not reach, and a file that exists.
    ReplayResult wrong = replay("at 1500 var ##answer 41\nat 1500 var ##nothing 1\nat 1500 audio 0.9 1\n"
                                "at 1500 nofile options.cfg\nend 1600\n"); // the first run wrote it
    EXPECT_EQ(wrong.failures.size(), 4u);
    EXPECT_NE(wrong.failures[0].find("##answer is 1"), std::string::npos) << wrong.failures[0];
    EXPECT_NE(wrong.failures[1].find("no such variable"), std::string::npos) << wrong.failures[1];

    // A game that ends by itself (a quit button) starts again at a relaunch waiting after it.
    ReplayResult again = replay("at 500 quit\nat 800 relaunch\nat 2000 var ##answer 1\nend 2100\n");
    EXPECT_TRUE(again.passed());
    for (const std::string& failure : again.failures)
        ADD_FAILURE() << failure;
    // One start before the quit and one at the relaunch.
    EXPECT_EQ(count(again.log, "started 1"), 2u) << again.log;
}

// "var scene::element.text" reads what a label shows: the text of its t record's key, or a text
// a script gave it.
TEST_F(ReplayTest, ALabelsTextIsWhatItShows) {
    fs::remove_all(data_.path() / "splash");
    fs::remove_all(data_.path() / "data/splash");
    testsupport::writeFile(data_.path() / "data/content.cfg", "main=c\n");
    testsupport::writeFile(data_.path() / "data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\n");
    testsupport::writeFile(data_.path() / "data/c/scenes.cfg", "data/c/scenes/room/room\n");
    // Both labels carry the same key, room_sign. Only note gets a text from the script, so the two
    // must read differently.
    testsupport::writeFile(data_.path() / "data/c/scenes/room/room.scene",
                           "O BACKGROUND\nW 320\nH 240\nO sign\nW 90\nH 20\nt room_sign\nO note\nW 90\nH 20\n"
                           "t room_sign\n");
    testsupport::writeFile(data_.path() / "data/c/scenes/room/room.script", "on enter {\n set $note.text Open\n}\n");
    testsupport::writeFile(data_.path() / "data/texts/Localization.xml",
                           "<LOCALIZATION><TEXT><TEXT_KEY>room_sign</TEXT_KEY><TEXT_VALUE>Closed</TEXT_VALUE></TEXT>"
                           "</LOCALIZATION>");
    // sign.text goes through the localization to "Closed", note.text gives the script's "Open",
    // and text_key still gives the bare key.
    ReplayResult result = replay("at 1500 var room::sign.text Closed\nat 1500 var room::note.text Open\n"
                                 "at 1500 var room::sign.text_key room_sign\nnever Error\nend 1600\n");
    EXPECT_TRUE(result.passed());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
}

// After an await the times count from the frame whose log brought the text; an await that
// never comes fails the run, and so does a bot for a game without one.
TEST_F(ReplayTest, AwaitsAndBots) {
    fs::remove_all(data_.path() / "splash");
    fs::remove_all(data_.path() / "data/splash");
    testsupport::writeFile(data_.path() / "data/game.script",
                           "init {\n set ##rung 0\n signal ring 1.5\n}\non ring {\n set ##rung 1\n print rang\n}\n");
    // The signal fires at 1.5 s, so ##rung is 0 at 100 ms. After the await, "at 50" and "end 100"
    // count from the ring; otherwise they would lie long before it.
    ReplayResult result = replay("seed 7\nat 100 var ##rung 0\nawait rang 3000\nat 50 var ##rung 1\nend 100\n");
    EXPECT_TRUE(result.passed());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    // At 10 ms a frame, the run must have lasted beyond the signal's 1.5 s.
    EXPECT_GT(result.frames * 10, 1500);

    // The await gives up after 500 ms, a second before the ring. Only the first failure is looked
    // at, as the line behind the await may add its own.
    ReplayResult late = replay("await rang 500\nat 10 var ##rung 1\n");
    EXPECT_FALSE(late.passed());
    ASSERT_FALSE(late.failures.empty());
    EXPECT_NE(late.failures[0].find("within"), std::string::npos) << late.failures[0];

    ReplayResult nobody = replay("at 100 bot chess\nend 200\n");
    ASSERT_EQ(nobody.failures.size(), 1u);
    EXPECT_NE(nobody.failures[0].find("no bot plays"), std::string::npos) << nobody.failures[0];
}

// An await waits for a line logged after the one that answered the await before it, and a log
// or count check reads from that line on: a line of an earlier visit answers neither.
TEST_F(ReplayTest, AwaitsAndLogChecksReadOnlyTheLogSinceTheLastAwait) {
    fs::remove_all(data_.path() / "splash");
    fs::remove_all(data_.path() / "data/splash");
    // "rang" is printed twice, at 0.5 s and 1.5 s, and ##rung tells which of the two has happened.
    testsupport::writeFile(data_.path() / "data/game.script",
                           "init {\n set ##rung 0\n print early\n signal ring 0.5\n signal again 1.5\n}\n"
                           "on ring {\n set ##rung 1\n print rang\n}\n"
                           "on again {\n set ##rung 2\n print rang\n}\n");
    // If the first "rang" also answered the second await, ##rung would still be 1 at the last
    // check.
    ReplayResult twice = replay("await rang 3000\nat 0 log rang\nawait rang 3000\nat 0 var ##rung 2\nend 100\n");
    EXPECT_TRUE(twice.passed());
    for (const std::string& failure : twice.failures)
        ADD_FAILURE() << failure;

    ReplayResult stale = replay("at 0 log early\nawait rang 3000\nat 0 log early\nend 100\n");
    ASSERT_EQ(stale.failures.size(), 1u) << stale.log;
    EXPECT_NE(stale.failures[0].find("line 3"), std::string::npos) << stale.failures[0];

    // A count is of the lines since the await's, its own included; a wrong count says how many.
    ReplayResult counted = replay("at 1000 count 1 early\nawait rang 3000\nat 0 count 1 rang\nat 0 count 0 early\n"
                                  "at 1200 count 2 rang\nat 1200 count 1 rang\nend 1300\n");
    ASSERT_EQ(counted.failures.size(), 1u) << counted.log;
    EXPECT_NE(
        counted.failures[0].find("line 6 (at 1200.000000 ms): 2 log lines since the last await have \"rang\", not 1"),
        std::string::npos)
        << counted.failures[0];

    // The script prints "rang" only twice, so the third await has nothing left to find.
    ReplayResult third = replay("await rang 3000\nawait rang 3000\nawait rang 1000\n");
    ASSERT_EQ(third.failures.size(), 1u) << third.log;
    EXPECT_NE(third.failures[0].find("line 3: no log line has \"rang\""), std::string::npos) << third.failures[0];
}

// The checks read every line however many one frame logs: a burst far past the kit's 8 KB log
// buffer, then a script error or the line an await waits for, all in the frame the signal fires.
TEST_F(ReplayTest, ChecksSeeEveryLineOfAFrame) {
    fs::remove_all(data_.path() / "splash");
    fs::remove_all(data_.path() / "data/splash");
    testsupport::writeFile(data_.path() / "data/content.cfg", "main=c\n");
    // lines and fault are only defaults; each case replaces them with config lines.
    testsupport::writeFile(data_.path() / "data/game.cfg",
                           "startup=room\nscenes.paths.gameplay=scenes/\nlines=5\nfault=0\n");
    testsupport::writeFile(data_.path() / "data/c/scenes.cfg", "data/c/scenes/room/room\n");
    testsupport::writeFile(data_.path() / "data/c/scenes/room/room.scene", "O BACKGROUND\nW 320\nH 240\n");
    // The faulty if2 comes after the loop, so its error is logged behind the whole burst, and
    // "burst done" is still printed after it.
    testsupport::writeFile(data_.path() / "data/game.script",
                           "init {\n signal burst 0.5\n}\n"
                           "on burst {\n for #i 1 #!lines {\n  print lamp: line #i\n }\n"
                           " if #!fault = 1 {\n  if2 1 = 1 x 2 = 2 {\n  }\n }\n print lamp: burst done\n}\n");
    struct Case {
        int lines;
        bool fault;
        const char* checks;
        const char* failure; // the one failure's text; null: the replay passes
    };
    const char* never = "never Error\nend 1000\n";
    const char* awaited = "await lamp: burst done 3000\nat 0 log lamp: burst done\nend 100\n";
    const char* logged = "at 1000 log lamp: burst done\nnever Error\nend 1100\n";
    // Each long burst is paired with one of 5 lines, so a failure in the long row alone points to
    // the amount logged and not to the check.
    const Case cases[] = {
        {1000, true, never, "the log has \"Error\""},
        {5, true, never, "the log has \"Error\""}, // control: a few lines
        {1000, false, awaited, nullptr},
        {5, false, awaited, nullptr}, // control
        {1000, false, logged, nullptr},
        {5, false, logged, nullptr}, // control
    };
    for (const Case& c : cases) {
        const std::string script = "config lines " + std::to_string(c.lines) + "\nconfig fault " +
                                   (c.fault ? "1" : "0") + "\n" + c.checks;
        SCOPED_TRACE(script);
        ReplayResult result = replay(script);
        EXPECT_EQ(result.failures.size(), c.failure ? 1u : 0u);
        for (const std::string& failure : result.failures)
            EXPECT_TRUE(c.failure && failure.find(c.failure) != std::string::npos) << failure;
        // Every line reached the run's log, in order, all from one frame.
        std::vector<ReplayResult::Line> burst;
        for (const ReplayResult::Line& line : result.lines)
            if (line.text.rfind("lamp: ", 0) == 0)
                burst.push_back(line);
        // The size is tested first, so back() and front() are not called on an empty vector. 1000
        // lines and the closing one make 1001.
        bool whole = burst.size() == size_t(c.lines) + 1 && burst.back().text == "lamp: burst done" &&
                     burst.front().frame == burst.back().frame;
        for (int i = 0; whole && i < c.lines; ++i)
            whole = burst[size_t(i)].text == "lamp: line " + std::to_string(i + 1);
        EXPECT_TRUE(whole) << burst.size() << " lines of the burst";
        // The printed texts of the 1000 lines come to 13893 characters; the rest of the 20000 is
        // whatever else the log holds before the last line.
        if (c.lines == 1000) {
            EXPECT_GT(result.log.find("lamp: burst done"), 20000u); // past the buffer by far
        }
    }
}

TEST(ReplayScript, BadLinesNameTheirLine) {
    // The rows cover missing arguments, text where a number belongs, a lower bound above the
    // upper, an area without width, a zero frame time, a negative seed, a fractional count and
    // unknown words.
    const char* bad[] = {"bogus",
                         "config",
                         "at 10 var ##x",
                         "at 10 match ref.png",
                         "at 10 audio 0.5 0.1",
                         "at 10 nofile",
                         "at x move 1 2",
                         "at 10 move 1",
                         "at 10 key NoSuchKey",
                         "at 10 brightness 5 1",
                         "at 10 brightness 1 5 in 0 0 0 4",
                         "at 10 brightness 1 5 on 0 0 4 4",
                         "at 10 press middle",
                         "frame 0",
                         "at 10 focus maybe",
                         "at 10 screenshot",
                         "seed -1",
                         "await 100",
                         "await rang",
                         "at 10 bot",
                         "at 10 count rang",
                         "at 10 count 1.5 rang",
                         "at 10 count 1",
                         "at 10 dance"};
    for (const char* line : bad) {
        ReplayScript script;
        std::string error;
        EXPECT_FALSE(script.parse(std::string("# first\n") + line + "\n", error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << line << ": " << error;
    }
    ReplayScript script;
    std::string error;
    // The lines are given at 300, 100 and 200 ms and must come out as text, click, key.
    ASSERT_TRUE(script.parse("at 300 key Escape\nat 100 text hello there\nat 200 click right\n", error)) << error;
    ASSERT_EQ(script.actions.size(), 3u);
    EXPECT_EQ(script.actions[0].text, "hello there") << "actions run in time order";
    EXPECT_EQ(script.actions[1].value, 1);
    // Without an end line the replay runs one second past its last action: 300 + 1000.
    EXPECT_EQ(script.endTime(), 1300);
}

} // namespace
