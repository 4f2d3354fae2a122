/*
 * Mounts archives made by the zip program, intact or with bytes changed afterwards, and checks
 * that a bad entry is refused without taking its neighbours down. Mounting succeeds in these tests
 * even when some entries are unusable: bad names and sizes are logged by the time it returns,
 * while a changed byte shows only once a read reaches the entry's end. The edits rely on the zip
 * layout of local headers, which start with PK\x03\x04, and central directory records, which start
 * with PK\x01\x02.
 */
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "support/ArchiveMaker.h"

#include <gtest/gtest.h>

using testsupport::GameFolder;
using testsupport::loadData;
using testsupport::logHas;
using testsupport::ScopedEnv;

namespace {

// An archive made by the zip program: two encrypted entries (deflated and stored) and one
// plain entry added afterwards without a password.
void makeMixedArchive(const GameFolder& game, const std::filesystem::path& archive) {
    testsupport::TempDir work;
    testsupport::writeFile(work.path() / "data/secret.txt", std::string(5000, 's') + "end");
    testsupport::writeFile(work.path() / "data/stored.txt", "stored and encrypted");
    testsupport::writeFile(work.path() / "data/plain.txt", "plain");
    // Three runs add to the same archive, since -P and -0 apply to a whole run. The cd makes the
    // stored names relative, such as data/secret.txt.
    ASSERT_TRUE(testsupport::run("cd '" + work.path().string() + "' && zip -q -X -P 's3cret pass' '" + archive.string() +
                                 "' data/secret.txt && zip -q -X -0 -P 's3cret pass' '" + archive.string() +
                                 "' data/stored.txt && zip -q -X '" + archive.string() + "' data/plain.txt"));
    (void)game;
}

// Replaces every occurrence of from with to (same length) in the file.
void patch(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::string bytes = testsupport::readFile(file);
    // A name stands in both the local header and the central directory, so both places have to
    // change. Equal lengths keep the offsets in the directory valid.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
        bytes.replace(at, from.size(), to);
    testsupport::writeFile(file, bytes);
}

} // namespace

TEST(KZipArchive, encryptedEntriesOpenWithThePasswordFromTheEnvironment) {
    GameFolder game;
    makeMixedArchive(game, game / "data.pak");
    ScopedEnv password("HO_ARCHIVE_PASSWORD", "s3cret pass");
    ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak"), KResource::archivePassword()), KResource::kOk);
    EXPECT_EQ(loadData("data/secret.txt"), std::string(5000, 's') + "end");
    EXPECT_EQ(loadData("data/stored.txt"), "stored and encrypted");
    EXPECT_EQ(loadData("data/plain.txt"), "plain");
    EXPECT_EQ(KLog::contents(), "");
}

TEST(KZipArchive, encryptedEntriesFailCleanlyWithoutTheRightPassword) {
    GameFolder game;
    makeMixedArchive(game, game / "data.pak");
    game.write("data/secret.txt", "the disk copy stays hidden");
    struct Case {
        std::optional<std::string> environment;
        const char* expectedLine;
    } cases[] = {
        {std::nullopt, "Resource: 'data/secret.txt' in '"},
        {std::string("wrong"), "data/secret.txt"},
    };
    for (const Case& c : cases) {
        ScopedEnv password("HO_ARCHIVE_PASSWORD", c.environment);
        KResource::dropArchives();
        KLog::clear();
        ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak"), KResource::archivePassword()), KResource::kOk);
        EXPECT_EQ(loadData("data/secret.txt"), "<none>");
        EXPECT_EQ(loadData("data/stored.txt"), "<none>");
        EXPECT_TRUE(logHas(c.expectedLine)) << KLog::contents();
        EXPECT_EQ(loadData("data/plain.txt"), "plain");
    }
}

TEST(KZipArchive, entriesWithBadNamesOrSizesAreSkippedOneByOne) {
    GameFolder game;
    testsupport::TempDir work;
    testsupport::writeFile(work.path() / "ab/evil.txt", "evil");
    testsupport::writeFile(work.path() / "data/bomb.txt", std::string(100000, 'b'));
    testsupport::writeFile(work.path() / "data/good.txt", "good");
    ASSERT_TRUE(testsupport::zipFolder(work.path(), game / "data.pak"));
    patch(game / "data.pak", "ab/evil", "../evil");
    // The bomb claims 2 GB in the directory: far more than its deflated bytes can hold.
    std::string bytes = testsupport::readFile(game / "data.pak");
    size_t central = bytes.find("PK\x01\x02");
    // Walks the central directory. In a record the uncompressed size is at offset 24, the name
    // length at 28 and the name at 46, after the fixed part.
    for (; central != std::string::npos; central = bytes.find("PK\x01\x02", central + 4)) {
        uint16_t nameLength = static_cast<uint8_t>(bytes[central + 28]) | static_cast<uint8_t>(bytes[central + 29]) << 8;
        // The bytes 00 00 00 80 are little-endian 0x80000000, 2 GB. The literal starts with a NUL,
        // so its length has to be given.
        if (bytes.compare(central + 46, nameLength, "data/bomb.txt") == 0)
            bytes.replace(central + 24, 4, std::string("\x00\x00\x00\x80", 4));
    }
    testsupport::writeFile(game / "data.pak", bytes);

    ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak")), KResource::kOk);
    EXPECT_TRUE(logHas("skipped entry '../evil.txt'")) << KLog::contents();
    EXPECT_TRUE(logHas("skipped entry 'data/bomb.txt'")) << KLog::contents();
    EXPECT_EQ(loadData("evil.txt"), "<none>");
    EXPECT_EQ(loadData("data/bomb.txt"), "<none>");
    EXPECT_EQ(loadData("data/good.txt"), "good");
}

// Stored entries are checked as deflated ones are: a local header whose extra-field length was
// damaged points at its neighbour's bytes, and a changed byte breaks the CRC.
TEST(KZipArchive, damagedStoredEntriesAreRefusedNotMisread) {
    GameFolder game;
    testsupport::TempDir work;
    testsupport::writeFile(work.path() / "data/a.txt", "first entry");
    testsupport::writeFile(work.path() / "data/b.txt", "second entry");
    testsupport::writeFile(work.path() / "data/c.txt", "third entry, whose bytes are changed");
    ASSERT_TRUE(testsupport::zipFolder(work.path(), game / "data.pak", "-0"));
    std::string bytes = testsupport::readFile(game / "data.pak");
    size_t local = bytes.find("PK\x03\x04");
    while (local != std::string::npos && bytes.compare(local + 30, 10, "data/a.txt") != 0)
        local = bytes.find("PK\x03\x04", local + 4);
    ASSERT_NE(local, std::string::npos);
    // Offset 28 is the low byte of the extra-field length. Raised by 4, it moves the start of the
    // data from "first entry" to "t entry", so 11 bytes read from there would end with four that
    // belong to whatever follows.
    bytes[local + 28] = static_cast<char>(bytes[local + 28] + 4);
    // The text can be found as it is because -0 stores it. Its size stays the same, so only the
    // CRC gives the change away.
    const size_t third = bytes.find("third entry");
    bytes[third] = 'T';
    testsupport::writeFile(game / "data.pak", bytes);

    ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak")), KResource::kOk);
    EXPECT_EQ(loadData("data/a.txt"), "<none>");
    EXPECT_EQ(loadData("data/b.txt"), "second entry");
    EXPECT_EQ(loadData("data/c.txt"), "<none>");
    // Streamed: the check comes when a read reaches the end, even after seeks.
    std::unique_ptr<KResourceFile> file = KResource::open("data/c.txt");
    ASSERT_NE(file, nullptr);
    char buffer[64];
    // Reads bytes 6 to 8 of 36: the end isn't reached, so nothing has failed yet. The next read
    // starts at 20 and runs to the end, and must fail though the caller never asked for the
    // changed byte 0.
    ASSERT_TRUE(file->seek(6));
    EXPECT_EQ(file->read(buffer, 3), 3u);
    EXPECT_FALSE(file->failed());
    ASSERT_TRUE(file->seek(20));
    file->read(buffer, sizeof buffer);
    EXPECT_TRUE(file->failed());
    std::unique_ptr<KResourceFile> good = KResource::open("data/b.txt");
    ASSERT_NE(good, nullptr);
    // Seven bytes into the 12 of "second entry", five are left: a short read at the end of an
    // intact entry is no failure.
    ASSERT_TRUE(good->seek(7));
    EXPECT_EQ(good->read(buffer, sizeof buffer), 5u);
    EXPECT_FALSE(good->failed());
}
