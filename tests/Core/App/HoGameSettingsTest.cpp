/*
 * Feeds literal settings and options texts to HoGameSettings and HoGameOptions and checks the
 * values they end up with, the results they return and the error text they log. Most settings
 * tests go through parsed(), which puts the read defaults in place before it parses, so a field
 * that the text leaves out or gets wrong can be compared with its default. The tests of messages
 * read KLog, which outlives a single parse, so they clear it before each case. The tests that need
 * files on disk work in a temporary folder.
 */
#include "Core/App/HoGameSettings.h"
#include "Core/App/HoGameOptions.h"
#include "Core/Base/Text/EUtf8.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Platform/System/KLog.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Parses one text on top of the read defaults. The length comes from strlen, so a text with zero
// bytes in it, as UTF-16 has, would be cut short here and has to go to parse() with its own size.
// The result of parse() is dropped when ok is null.
HoGameSettings parsed(const char* text, bool* ok = nullptr) {
    HoGameSettings settings;
    settings.setReadDefaults();
    bool result = settings.parse(text, std::strlen(text));
    if (ok)
        *ok = result;
    return settings;
}

// The text mixes the accepted spellings of a switch (no, 0, Yes, true, 1, T, false). Names are
// matched by case, so screenwidth with its 9 leaves ScreenWidth at 1024, and an unknown element
// does not make the parse fail.
TEST(HoGameSettings, ReadsEveryFieldByItsExactName) {
    bool ok = false;
    HoGameSettings s = parsed(R"(<?xml version="1.0"?>
<Game>
  <ScreenWidth>1024</ScreenWidth><ScreenHeight>768</ScreenHeight>
  <WideScreen>no</WideScreen><WideScreenWidth>1366</WideScreenWidth>
  <HDResolution>0</HDResolution><CollectorsEdition>Yes</CollectorsEdition>
  <PortraitMode>true</PortraitMode><iPhone>1</iPhone><RuntimeSoundLoading>T</RuntimeSoundLoading>
  <FontScale>0.75</FontScale><GameName>Demo Game</GameName><SafeGameName>DemoGame</SafeGameName>
  <GameVersion>1.2</GameVersion><ShowMousePointer>false</ShowMousePointer>
  <screenwidth>9</screenwidth><Unknown>1</Unknown>
  <GameName>Later Wins</GameName>
</Game>)",
                              &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(s.ScreenWidth, 1024);
    EXPECT_EQ(s.ScreenHeight, 768);
    EXPECT_FALSE(s.WideScreen);
    EXPECT_EQ(s.WideScreenWidth, 1366);
    EXPECT_FALSE(s.HDResolution);
    EXPECT_TRUE(s.CollectorsEdition);
    EXPECT_TRUE(s.PortraitMode);
    EXPECT_TRUE(s.iPhone);
    EXPECT_TRUE(s.RuntimeSoundLoading);
    EXPECT_FLOAT_EQ(s.FontScale, 0.75f);
    // GameName stands twice in the text: the later element overwrites the earlier one.
    EXPECT_EQ(s.GameName, "Later Wins");
    EXPECT_EQ(s.SafeGameName, "DemoGame");
    EXPECT_EQ(s.GameVersion, "1.2");
    EXPECT_FALSE(s.ShowMousePointer);
    // No element of the text sets this, so the value does not come from the parsed document.
    EXPECT_EQ(s.companyFolder, "Corvane");
}

TEST(HoGameSettings, EmptyElementsAndBadDocuments) {
    // What an empty element means depends on the field: a switch may come out on
    // (ShowMousePointer) or off (WideScreen), a name becomes empty, and a size falls back to its
    // default.
    HoGameSettings s = parsed("<Game><FontScale/><ShowMousePointer/><WideScreen/><ScreenWidth/><GameName/></Game>");
    EXPECT_EQ(s.FontScale, -1);
    EXPECT_TRUE(s.ShowMousePointer);
    EXPECT_FALSE(s.WideScreen);
    EXPECT_EQ(s.ScreenWidth, 2048) << "no window is 0 wide";
    EXPECT_EQ(s.GameName, "");

    // In turn: a tag closed by the wrong name, no text at all, bytes that are no XML, and
    // well-formed XML with another root element. None of them may leave a field half read, so the
    // 1024 of the first must not show up.
    for (const char* bad :
         {"<Game><ScreenWidth>1024</Game>", "", "\x01\x02garbage", "<Other><ScreenWidth>5</ScreenWidth></Other>"}) {
        // Starts as the opposite of the expected result, so the check cannot pass on the starting
        // value.
        bool ok = true;
        HoGameSettings kept = parsed(bad, &ok);
        EXPECT_FALSE(ok) << bad;
        EXPECT_EQ(kept.ScreenWidth, 2048) << "read defaults stay";
        EXPECT_EQ(kept.SafeGameName, "CorvaneGame");
    }
}

TEST(HoGameSettings, SizesNoScreenHasKeepTheDefaults) {
    // The window plan turns sizes into ints: these would overflow there.
    for (const char* size : {"4e9", "inf", "-inf", "nan", "-1", "1e30", "0", "0.5", "wide"}) {
        // The same bad size goes into all three fields, as each has a default of its own to fall
        // back to. 4e9 is above the largest 32-bit int, 0.5 would be cut to 0, and nan compares
        // false with both limits, so a test for "too small or too large" alone would let it
        // through.
        const std::string text = std::string("<Game><ScreenWidth>") + size + "</ScreenWidth><ScreenHeight>" + size +
                                 "</ScreenHeight><WideScreenWidth>" + size + "</WideScreenWidth></Game>";
        HoGameSettings s = parsed(text.c_str());
        EXPECT_EQ(s.ScreenWidth, 2048) << size;
        EXPECT_EQ(s.ScreenHeight, 1536) << size;
        EXPECT_EQ(s.WideScreenWidth, 2560) << size;
    }
    // The upper limit itself is still a valid size.
    EXPECT_EQ(parsed("<Game><ScreenWidth>65536</ScreenWidth></Game>").ScreenWidth, 65536);
}

// Each mistake is one error line naming the file, its line and the field, and what is used
// instead; the file's own fields stay where it can be read.
TEST(HoGameSettings, MistakesAreToldWithTheirLineAndWhatIsUsed) {
    struct Case {
        const char* text;
        const char* expected;
        float screenWidth;
        const char* safeName;
    };
    const Case cases[] = {
        {"<Game>\n<SafeGameName>Museum</SafeGameName>\n<ScreenWidth>0</ScreenWidth>\n</Game>",
         "Error in game.xml, line 3: ScreenWidth \"0\" is no screen size (1 to 65536): 2048 is used", 2048, "Museum"},
        {"<Game>\n<ScreenHeight>768</ScreenHeight>\n<WideScreenWidth>1e9</WideScreenWidth>\n</Game>",
         "Error in game.xml, line 3: WideScreenWidth \"1e9\" is no screen size (1 to 65536): 2560 is used", 2048,
         "CorvaneGame"},
        {"<Game>\n<SafeGameName>Museum</SafeGameName>\n<ScreenWidth>1024</ScreenWidht>\n</Game>",
         "Error in game.xml, line 3: cannot be read (Start-end tags mismatch): the game runs with the default "
         "settings, under the name CorvaneGame",
         2048, "CorvaneGame"},
        {"<?xml version=\"1.0\"?>\n<Settings><ScreenWidth>1024</ScreenWidth></Settings>",
         "Error in game.xml, line 2: the settings are not in a <Game> element (the file's is <Settings>): the game "
         "runs with the default settings, under the name CorvaneGame",
         2048, "CorvaneGame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KLog::setEcho(false);
        // Without this the check for a single error would also count those of earlier cases.
        KLog::clear();
        HoAuthorReport::reset();
        HoGameSettings s = parsed(c.text);
        KLog::setEcho(true);
        const std::string log = KLog::contents();
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
        // The first and the last position are equal when the word occurs once. They are also equal
        // when it is absent, which the check above rules out.
        EXPECT_EQ(log.find("Error"), log.rfind("Error")) << "one line: " << log;
        EXPECT_EQ(s.ScreenWidth, c.screenWidth);
        EXPECT_EQ(s.SafeGameName, c.safeName);
    }
}

// The bytes of a UTF-8 text in the encoding a game.xml may come in, the UTF-16 ones with their
// byte-order mark.
std::string encodedSettings(const std::string& text, const std::string& encoding) {
    // U+FEFF in UTF-8. Converted together with the text, it becomes the byte-order mark of the
    // target encoding, in that encoding's byte order.
    const std::string mark = "\xEF\xBB\xBF";
    if (encoding == "UTF-8")
        return text;
    if (encoding == "UTF-8 BOM")
        return mark + text;
    // Any name not handled above ends up as kEncodingUtf16, so a misspelt encoding name is not
    // noticed here.
    return convertFromUtf8((mark + text).c_str(), encoding == "UTF-16 BE" ? kEncodingUtf16Swapped : kEncodingUtf16);
}

// A mistake is told at its line whatever the file's encoding and line ends: the parser's place
// is in its own UTF-8 copy, so the line is counted in characters, and a lone CR ends a line.
TEST(HoGameSettings, AMistakeIsToldAtItsLineInEveryEncodingAndLineEnd) {
    const char* const encodings[] = {"UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE"};
    const char* const breaks[] = {"\n", "\r\n", "\r"};
    struct Case {
        std::string line4;
        const char* expected;
        const char* gameName;
    };
    // Letters of two, three and four UTF-8 bytes before the mistake, and an empty line.
    const std::string name = "M\u00fcseum \u2602 \U0001D11E";
    const Case cases[] = {
        {"<ScreenWidth>0</ScreenWidth>",
         "Error in game.xml, line 4: ScreenWidth \"0\" is no screen size (1 to 65536): 2048 is used",
         "M\u00fcseum \u2602 \U0001D11E"},
        {"<ScreenWidth>1024</ScreenWidht>",
         "Error in game.xml, line 4: cannot be read (Start-end tags mismatch): the game runs with the default "
         "settings, under the name CorvaneGame",
         "CorvaneGame"},
    };
    for (const char* encoding : encodings)
        for (const char* lineEnd : breaks)
            for (const Case& c : cases) {
                const std::string end = lineEnd;
                const std::string text = encodedSettings(
                    "<Game>" + end + "<GameName>" + name + "</GameName>" + end + end + c.line4 + end + "</Game>" + end,
                    encoding);
                SCOPED_TRACE(std::string(encoding) + (end == "\n" ? " LF" : end == "\r" ? " CR" : " CRLF"));
                KLog::setEcho(false);
                KLog::clear();
                HoAuthorReport::reset();
                HoGameSettings s;
                s.setReadDefaults();
                // The size is passed from the string itself because UTF-16 text holds zero bytes.
                s.parse(text.data(), text.size());
                KLog::setEcho(true);
                const std::string log = KLog::contents();
                EXPECT_NE(log.find(c.expected), std::string::npos) << log;
                // The name comes back as UTF-8 whatever the input encoding was, or as the default
                // when the text cannot be read.
                EXPECT_EQ(s.GameName, c.gameName);
            }
}

TEST(HoGameSettings, SettingsFileAndItsLocalizationStandIn) {
    testsupport::TempDir dir;
    testsupport::CurrentFolder inside(dir.path());
    testsupport::BaseFolder base(dir.path()); // the game's folder, as the game sets it at start
    HoGameSettings s;
    // A failed load still leaves the read defaults in the settings.
    EXPECT_FALSE(s.load()) << "no file at all";
    EXPECT_EQ(s.ScreenWidth, 2048);

    testsupport::writeFile("Localization.loc", "<Game><ScreenWidth>800</ScreenWidth></Game>");
    EXPECT_FALSE(s.load()) << "the stand-in needs Localization.xml beside it";
    // Only the presence of this file counts here: its content holds no settings, and the width of
    // 800 comes from the .loc file.
    testsupport::writeFile("Localization.xml", "<anything/>");
    EXPECT_TRUE(s.load());
    EXPECT_EQ(s.ScreenWidth, 800);

    testsupport::writeFile("game.xml", "<Game><ScreenWidth>640</ScreenWidth></Game>");
    EXPECT_TRUE(s.load());
    EXPECT_EQ(s.ScreenWidth, 640);
    EXPECT_EQ(s.ScreenHeight, 1536) << "every read starts from the read defaults";
}

TEST(HoGameOptions, LinesAreReadAndClamped) {
    struct Case {
        const char* text;
        float fullscreen, music, hd;
    };
    // Values outside 0 to 1 are clamped, so 7 becomes 1 and -3 becomes 0. The last line needs no
    // line end, a lone CR ends a line, and text after a number is ignored. In the fifth case no
    // line has the exact form key=value from its first character, so the defaults 1, 0.75 and 1
    // stay.
    const Case cases[] = {
        {"fullscreen=7\n", 1, 0.75f, 1},
        {"fullscreen=-3\nmusic=1.5\n", 0, 1, 1},
        {"music=-2\r\nhd_graphics=0\r\n", 1, 0, 0},
        {"music=0.25", 1, 0.25f, 1},
        {" fullscreen=0\nfullscreen =0\nfullscreen\nmusic 0.1\n=0\n", 1, 0.75f, 1},
        {"hd_graphics=0\rfullscreen=0\r", 0, 0.75f, 0},
        {"unknown=1\nmusic=0.5 trailing\n", 1, 0.5f, 1},
    };
    for (const Case& c : cases) {
        // A new object for each case, as a key missing from the text keeps the value it had.
        HoGameOptions options;
        options.parse(c.text);
        EXPECT_FLOAT_EQ(options.fullscreen.number(), c.fullscreen) << c.text;
        EXPECT_FLOAT_EQ(options.music.number(), c.music) << c.text;
        EXPECT_FLOAT_EQ(options.hd_graphics.number(), c.hd) << c.text;
        EXPECT_EQ(options.fullscreen.kind(), vtNumber);
    }
}

TEST(HoGameOptions, WholeValuesRoundHalfAwayFromZero) {
    // Rounding half to even would turn both 0.5 and -0.5 into 0.
    EValue v;
    v.setNumber(0.5f);
    EXPECT_EQ(HoGameOptions::wholeValue(v), 1);
    v.setNumber(-0.5f);
    EXPECT_EQ(HoGameOptions::wholeValue(v), -1);
    v.setNumber(0.49f);
    EXPECT_EQ(HoGameOptions::wholeValue(v), 0);
    EXPECT_EQ(HoGameOptions::wholeValue(EValue()), 0) << "not a number";
}

TEST(HoGameOptions, SavedFileHasTheEightLinesAndReadsBack) {
    testsupport::TempDir dir;
    HoGameOptions options;
    options.fullscreen.setNumber(0);
    options.sfx.setNumber(0.125f);
    options.voice = EValue(); // not a number: written as 0
    std::string path = (dir.path() / "options.cfg").string();
    ASSERT_TRUE(options.save(path));
    // Switches are written as whole numbers and volumes with three decimals. Options that were not
    // touched are written too, with their defaults.
    EXPECT_EQ(testsupport::readFile(path),
              "fullscreen=0\nhardware_cursor=0\nmusic=0.750\ncutscene_music=0.750\nsfx=0.125\nvoice=0.000\n"
              "fixed_aspect_ratio=0\nhd_graphics=1\n");
    // A finished save leaves no temporary file beside the options.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    HoGameOptions read;
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(read.fullscreen.number(), 0);
    EXPECT_FLOAT_EQ(read.sfx.number(), 0.125f);
    // A missing file makes load() fail, and save() does not create missing folders.
    EXPECT_FALSE(read.load((dir.path() / "missing.cfg").string()));
    EXPECT_FALSE(options.save((dir.path() / "no/such/folder/options.cfg").string()));
}

} // namespace
