/*
 * Loads whole files into EFileBuffer, from loose files and from zip archives, and checks the
 * bytes, the size, the read position and the closing zero. A load either replaces the buffer or
 * reports false and leaves it alone. Text loads differ from plain loads only in dropping a leading
 * byte-order mark.
 */
#include "Core/Resources/EFileBuffer.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "support/ArchiveMaker.h"

#include <cstring>
#include <gtest/gtest.h>

using testsupport::GameFolder;

TEST(EFileBuffer, readsWholeFilesWithATrailingZero) {
    GameFolder game;
    game.write("data/game.cfg", "a=1\nb=2");
    game.write("data/empty.cfg", "");

    EFileBuffer buffer;
    ASSERT_TRUE(buffer.load("data/game.cfg"));
    // Three characters, a line feed and three more make 7; the closing zero is not counted in
    // size.
    EXPECT_EQ(buffer.size, 7);
    EXPECT_EQ(buffer.position, 0);
    EXPECT_STREQ(buffer.text(), "a=1\nb=2");

    EFileBuffer empty;
    // Backslashes and a leading separator still lead to data/empty.cfg. An empty file also gets a
    // block holding just the closing zero, so text() can be used without a null check.
    ASSERT_TRUE(empty.load("\\data\\empty.cfg"));
    EXPECT_EQ(empty.size, 0);
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.data[0], '\0');
}

TEST(EFileBuffer, aFailedLoadLeavesTheBufferAsItWas) {
    GameFolder game;
    game.write("data/game.cfg", "kept");
    EFileBuffer buffer;
    ASSERT_TRUE(buffer.load("data/game.cfg"));
    // Moved off 0 so that a failed load which rewinds the buffer would show up.
    buffer.position = 3;

    EXPECT_FALSE(buffer.load("data/missing.cfg"));
    EXPECT_FALSE(buffer.load("../outside.cfg"));
    EXPECT_STREQ(buffer.text(), "kept");
    EXPECT_EQ(buffer.size, 4);
    EXPECT_EQ(buffer.position, 3);
}

TEST(EFileBuffer, readsArchivesFirstAndRefusesDamagedEntries) {
    GameFolder game;
    testsupport::TempDir work;
    std::string text;
    // The numbers jump about (key0, key919, key838), which keeps the deflated data well over 100
    // bytes long, so the byte changed further down lies inside it.
    for (int i = 0; i < 2000; ++i)
        text += "key" + std::to_string(i * 7919 % 1000) + "=\n";
    testsupport::writeFile(work.path() / "data/game.cfg", text);
    ASSERT_TRUE(testsupport::zipFolder(work.path(), game / "data.pak"));
    game.write("data/game.cfg", "disk");
    ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak")), KResource::kOk);

    EFileBuffer buffer;
    ASSERT_TRUE(buffer.load("data/game.cfg"));
    EXPECT_EQ(buffer.text(), text);

    // The same archive with one byte of the deflated data changed: inflate or the CRC check
    // catches it, and the load fails instead of handing out wrong bytes.
    std::string bytes = testsupport::readFile(game / "data.pak");
    // A zip file keeps its central directory at the end, so the first match is the name in the
    // entry's local header, just ahead of the data.
    size_t local = bytes.find("data/game.cfg");
    ASSERT_NE(local, std::string::npos);
    bytes[local + std::strlen("data/game.cfg") + 100] ^= 0x55;
    testsupport::writeFile(game / "damaged.pak", bytes);
    // The intact archive has to go first, or it would answer for the same name.
    KResource::dropArchives();
    ASSERT_EQ(KResource::addArchive(KResource::fullPath("damaged.pak")), KResource::kOk);
    EFileBuffer damaged;
    // The loose file with "disk" is still there, but a damaged archive entry does not fall back to
    // it.
    EXPECT_FALSE(damaged.load("data/game.cfg"));
    EXPECT_NE(KLog::contents().find("Resource: failed to read 'data/game.cfg'"), std::string::npos) << KLog::contents();
}

// Some editors start a text file with a UTF-8 byte-order mark: text loads leave it out (and
// nothing else), binary loads keep every byte.
TEST(EFileBuffer, textLoadsLeaveOutAByteOrderMarkAtTheStartOnly) {
    GameFolder game;
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"\xEF\xBB\xBFO BACKGROUND\n", "O BACKGROUND\n"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"}, // only one mark is a mark
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"\xEF\xBBx", "\xEF\xBBx"},
    };
    for (const auto& c : cases) {
        game.write("data/file.txt", c.bytes);
        EFileBuffer text;
        ASSERT_TRUE(text.loadText("data/file.txt"));
        // Building the string from size checks the length too: the first case has 16 bytes in the
        // file and 13 after the mark is dropped.
        EXPECT_EQ(std::string(text.text(), size_t(text.size)), c.text) << c.bytes;
        EXPECT_EQ(text.text()[text.size], '\0');
        std::string loaded;
        ASSERT_TRUE(KResource::loadText("data/file.txt", loaded));
        EXPECT_EQ(loaded, c.text);
        EFileBuffer raw;
        ASSERT_TRUE(raw.load("data/file.txt"));
        EXPECT_EQ(std::string(raw.text(), size_t(raw.size)), c.bytes);
    }
    EFileBuffer missing;
    EXPECT_FALSE(missing.loadText("data/missing.txt"));
}
