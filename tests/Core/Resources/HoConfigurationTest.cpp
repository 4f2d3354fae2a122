/*
 * Covers the key=value configurations from parsing a string up to loading and saving files through
 * the resource manager. Parsing turns each line that is neither empty nor a comment into a value
 * that keeps its text and has a float and an integer reading of it. The file tests rely on
 * reference counts: the first reference reads the file, the last release empties the values, and
 * save writes them back in order.
 */
#include "Core/Resources/HoConfiguration.h"

#include "Core/Base/Names/EWellKnownNames.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "support/TestEnvironment.h"
#include "Resources/TestResourceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

namespace {

struct LineCase {
    const char* file;
    const char* key; // looked up by this text
    const char* text;
    float number;
    int integer;
};

TEST(HoConfiguration, linesSplitAtTheFirstEqualsAndKeepTheirBlanks) {
    // The readings take each character minus '0' as a digit. For "b=c" that is 50, 13 and 51, so
    // 50 * 10 + 13 = 513 and 513 * 10 + 51 = 5181. In "-1.25" the '.' counts as -2 for the
    // integer: 1 * 10 - 2 = 8, then 82, then 825, with the sign put back at the end.
    const LineCase cases[] = {
        {"x=5", "x", "5", 5.0f, 5},
        {"x = 5", "x ", " 5", 0.0f, 0}, // the blank ends the number at once
        {"a=b=c", "a", "b=c", 5181.0f, 5181}, // readings never validate: letters count as digits
        {"hello", "", "hello", 619663.0f, 619663},
        {"k=", "k", "", 0.0f, 0},
        {"speed=-1.25", "speed", "-1.25", -1.25f, -825}, // the integer reader takes '.' as a digit
        {"n=-42", "n", "-42", -42.0f, -42},
        {"c=a;b", "c", "a;b", 5060.0f, 5060},
        {"   ", "", "   ", 0.0f, 0}, // a line of blanks is a value
    };
    for (const LineCase& c : cases) {
        HoConfiguration configuration;
        configuration.parse(c.file);
        ASSERT_EQ(configuration.values.count(), 1) << c.file;
        const HoConfigurationValue* value = configuration.find(c.key);
        ASSERT_NE(value, nullptr) << c.file;
        EXPECT_STREQ(value->text(), c.text) << c.file;
        EXPECT_FLOAT_EQ(value->number, c.number) << c.file;
        EXPECT_EQ(value->integer, c.integer) << c.file;
    }
}

TEST(HoConfiguration, commentsAndEmptyLinesAreSkipped) {
    HoConfiguration configuration;
    // A lone \r, a lone \n and the pair \r\n all end a line, so the comment ";x" stops at its \r
    // and "second=2" is read. Skipped lines take no slot, which leaves "first" at index 0.
    configuration.parse(";comment=1\r\n\r\nfirst=1\n;x\rsecond=2\r\rthird=3");
    ASSERT_EQ(configuration.values.count(), 3);
    EXPECT_STREQ(configuration.values[0]->text(), "1");
    EXPECT_STREQ(configuration.getText("third", "none"), "3");
    EXPECT_EQ(configuration.find(";comment"), nullptr);
}

TEST(HoConfiguration, lookUps) {
    HoConfiguration configuration;
    configuration.parse("dup=first\ndup=second\nempty=\n");
    // With a repeated key the earliest line wins.
    EXPECT_STREQ(configuration.find("dup")->text(), "first");
    // The fallback is for absent keys only; a key that is present with nothing after its '=' gives
    // its own empty text.
    EXPECT_STREQ(configuration.getText("empty", "fallback"), "");
    EXPECT_STREQ(configuration.getText("absent_key_9c1e", "fallback"), "fallback");
    EXPECT_EQ(configuration.find(nullptr), nullptr);
}

TEST(HoConfiguration, longTextsKeepTheirTextButReadAsZeroAfterALoad) {
    const std::string digits(40, '7');
    HoConfiguration configuration;
    configuration.parse("big=" + digits + "\nshort=31");
    HoConfigurationValue* value = configuration.find("big");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), digits);
    // Parsing leaves both readings at 0 for a text this long, while setText below does read a long
    // text as a number.
    EXPECT_EQ(value->number, 0.0f);
    EXPECT_EQ(value->integer, 0);

    value->setText("1234567890123456789012345678901234.5"); // 36 characters
    EXPECT_FLOAT_EQ(value->number, 1234567890123456789012345678901234.5f);
    // A long text is held through textPointer and leaves inlineText empty. Setting a short one
    // afterwards must reset textPointer to null, or text() could go on giving the old long text.
    EXPECT_STREQ(value->inlineText, "");
    value->setText("12");
    EXPECT_EQ(value->textPointer, nullptr);
    EXPECT_EQ(value->integer, 12);
}

TEST(HoConfiguration, addedValuesComeLast) {
    HoConfiguration configuration;
    configuration.parse("a=1");
    HoConfigurationValue* added = configuration.addValue("b");
    EXPECT_STREQ(added->text(), "");
    added->setText("2.5");
    EXPECT_EQ(configuration.values[1], added);
    EXPECT_FLOAT_EQ(configuration.find("b")->number, 2.5f);
    // A null key is allowed and stays null; save writes such a value as a bare line without '='.
    HoConfigurationValue* keyless = configuration.addValue(nullptr);
    EXPECT_EQ(keyless->key, nullptr);
}

TEST(HoConfiguration, garbageParsesWithoutHarm) {
    // 131 is odd, so every run of 256 steps gives each byte value once, zero and the line ends
    // included.
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 131 + 7) & 0xFF);
    const std::string inputs[] = {
        binary,
        std::string(20000, 'k') + "=" + std::string(30000, 'v') + "\nafter=1",
        std::string(50000, '='),
        "\xff\xfe=\x80\x81\n=\n==\n;\n\r\n",
    };
    for (const std::string& input : inputs) {
        HoConfiguration configuration;
        configuration.parse(input);
        for (const HoConfigurationValue* value : configuration.values)
            EXPECT_NE(value->text(), nullptr);
    }
    HoConfiguration longLines;
    longLines.parse(inputs[1]);
    // The key of 20000 and the value of 30000 characters must stay one line: a parser that cut
    // long lines into pieces would give more than two values.
    ASSERT_EQ(longLines.values.count(), 2);
    EXPECT_STREQ(longLines.getText("after", ""), "1");
}

} // namespace

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Configurations read through the resource manager from a temporary program folder.
class ConfigurationFiles : public ::testing::Test {
protected:
    // Silences the log's echo for the length of a test; the destructor turns it on again for the
    // tests that follow.
    ConfigurationFiles() { KLog::setEcho(false); }
    ~ConfigurationFiles() override { KLog::setEcho(true); }
    std::filesystem::path file(const char* name) const { return dir_.path() / name; }
    void write(const char* name, const std::string& contents) { writeFile(file(name), contents); }

    // The order of these members matters. base_ needs the path of dir_, and the manager reads the
    // volumes file while it is being made, so the base folder must be set by then. Destruction
    // runs backwards, so the manager goes while its folder still exists.
    testsupport::TempDir dir_;
    testsupport::BaseFolder base_{dir_.path()};
    HoResourceManager manager{nullptr};
};

TEST_F(ConfigurationFiles, readOnFirstReferenceOnlyAndAgainAfterTheLastRelease) {
    write("data/game.cfg", "startup=intro\n");
    // Passing true takes a reference and so reads the file; false, as in the next call, only hands
    // back the object. That makes one reference here, and two after the addRef below.
    HoConfiguration* game = manager.getConfiguration("data/game.cfg", true);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(manager.getConfiguration("data/game.cfg", false), game);
    EXPECT_STREQ(game->getText("startup", ""), "intro");

    write("data/game.cfg", "startup=menu\n");
    manager.addRef(game); // a second reference does not read the file again
    EXPECT_STREQ(game->getText("startup", ""), "intro");
    manager.release(game);
    manager.release(game);
    // The count has reached 0 and the values are gone, but the manager keeps the object, so the
    // pointer can be referenced again.
    EXPECT_EQ(game->values.count(), 0);

    manager.addRef(game);
    EXPECT_STREQ(game->getText("startup", ""), "menu");
    manager.release(game);
}

TEST_F(ConfigurationFiles, aMissingOrHostileFileGivesAnEmptyConfiguration) {
    std::string binary = "first=1\n"; // then bytes of every value, zeros included
    for (int i = 0; i < 70000; ++i)
        binary += char((i * 7919) >> 3);
    write("data/binary.cfg", binary);
    write("data/long.cfg", std::string(100000, 'x') + "\n" + std::string(40000, '=') + "\nok=1");

    // A file that cannot be read still gives a usable object without values, so callers need no
    // null check for it.
    HoConfiguration* missing = manager.getConfiguration("data/missing.cfg", true);
    EXPECT_EQ(missing->values.count(), 0);
    EXPECT_EQ(missing->find("startup"), nullptr);
    HoConfiguration* outside = manager.getConfiguration("../outside.cfg", true);
    EXPECT_EQ(outside->values.count(), 0);

    HoConfiguration* garbage = manager.getConfiguration("data/binary.cfg", true);
    EXPECT_STREQ(garbage->getText("first", ""), "1");
    HoConfiguration* longLines = manager.getConfiguration("data/long.cfg", true);
    EXPECT_STREQ(longLines->getText("ok", ""), "1");
}

TEST_F(ConfigurationFiles, saveWritesTheSameLinesBackWithoutCommentsAndWithAddedValuesLast) {
    // Long enough to show that save and the load after it do not cut a value short.
    const std::string longValue(300, 'v');
    write("data/options.cfg", "; a comment\r\nvolume=0.5\r\n\r\nhello\r\nspaced = 1\r\nlong=" + longValue + "\r\n");
    HoConfiguration* options = manager.getConfiguration("data/options.cfg", true);
    options->addValue("added")->setText("yes");
    options->addValue(nullptr)->setText("bare");
    ASSERT_TRUE(options->save());

    // Line ends come out as \n whatever the file had, and "hello", which had no '=', gets none on
    // the way back.
    const std::string expected = "volume=0.5\nhello\nspaced = 1\nlong=" + longValue + "\nadded=yes\nbare\n";
    EXPECT_EQ(readFile(file("data/options.cfg")), expected);
    EXPECT_FALSE(std::filesystem::exists(file("data/options.cfg.tmp")));

    // Read back, the values are the same.
    manager.release(options);
    // The release before this dropped the last reference, so this one reads the saved file: four
    // lines from the original and two added values make six.
    manager.addRef(options);
    ASSERT_EQ(options->values.count(), 6);
    EXPECT_STREQ(options->getText("spaced ", ""), " 1");
    EXPECT_STREQ(options->getText("long", ""), longValue.c_str());
}

TEST_F(ConfigurationFiles, aConfigurationThatCannotBeSavedReportsFalse) {
    // The folder data/nofolder does not exist, and save does not create it.
    HoConfiguration* options = manager.getConfiguration("data/nofolder/options.cfg", true);
    options->addValue("a")->setText("1");
    EXPECT_FALSE(options->save());
    // Nothing is loaded here, so the refusal comes from save itself, and the check below makes
    // sure that nothing was written beside the temporary folder.
    HoConfiguration* outside = manager.getConfiguration("../escape.cfg", false);
    outside->addValue("a")->setText("1");
    EXPECT_FALSE(outside->save());
    EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / "escape.cfg"));
}

} // namespace

namespace {

TEST(SoundVolumes, volumesFileIsReadWhenTheManagerIsMade) {
    testsupport::TempDir dir;
    // The file and the base folder must be in place before the manager is made, since its
    // constructor is what reads the volumes.
    testsupport::writeFile(dir.path() / "data/sounds/volumes.cfg", "door.ogg=0.5\n");
    testsupport::BaseFolder base(dir.path());
    HoResourceManager manager(nullptr);
    ASSERT_NE(manager.findVolume("door.ogg"), nullptr);
    EXPECT_FLOAT_EQ(manager.findVolume("door.ogg")->number, 0.5f);
    EXPECT_EQ(manager.findVolume("never_interned_sound_name.ogg"), nullptr);
    // The manager holds this one reference itself, which keeps the volumes loaded without any
    // caller taking one.
    EXPECT_EQ(manager.volumes()->useCount, 1);
}

} // namespace

namespace {

TEST(HoConfigurationKeys, aKeyThatIsAWellKnownNameIsTheProgramsOwnLiteral) {
    HoConfiguration configuration;
    configuration.parse("music=0.8");
    ASSERT_EQ(configuration.values.count(), 1);
    // This compares pointers, not letters: the parsed key must be the very address of
    // EName::music, so code can test keys against such names with ==.
    EXPECT_EQ(configuration.values[0]->key, EName::music);
}

} // namespace
