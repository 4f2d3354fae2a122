#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "Platform/Files/KTarArchive.h"
#include "support/ArchiveMaker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using testsupport::GameFolder;
using testsupport::loadData;

TEST(KTarArchive, archivesMadeByGnuTarMountInEveryFormat) {
    GameFolder game;
    testsupport::TempDir work;
    // 140 characters: beyond the 100 of the plain name field, within ustar's prefix split.
    const std::string longName = "data/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/long.txt";
    testsupport::writeFile(work.path() / "data/short.txt", "short");
    testsupport::writeFile(work.path() / longName, "long");
    testsupport::writeFile(work.path() / "data/empty.txt", "");
    std::filesystem::create_directories(work.path() / "data/folder");

    // pax keeps the long name in an extended header's "path" record, ustar splits it into
    // prefix and name, GNU writes a long-name entry.
    for (const char* format : {"--format=gnu", "--format=ustar", "--format=pax"}) {
        SCOPED_TRACE(format);
        KResource::dropArchives();
        ASSERT_TRUE(testsupport::tarFolder(work.path(), game / "data.pak", format));
        ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak")), KResource::kOk);
        EXPECT_EQ(loadData("data/short.txt"), "short");
        EXPECT_EQ(loadData("data/empty.txt"), "");
        EXPECT_EQ(loadData(longName), "long");
        EXPECT_FALSE(KResource::exists("data/folder"));
        EXPECT_EQ(KLog::contents(), "");
    }
    // data.pak still holds the last format of the loop, so pax has to stay last in that list. The
    // three entries are the short, long and empty files; data/folder isn't counted.
    std::unique_ptr<KTarArchive> pax = KTarArchive::load((game / "data.pak").string());
    ASSERT_NE(pax, nullptr);
    EXPECT_EQ(pax->entryCount(), 3u) << "pax headers are no entries";
}

namespace {

// One 512-byte ustar header block followed by the entry's data, padded to whole blocks.
std::string tarEntry(const std::string& name, char type, const std::string& data) {
    std::string block(512, '\0');
    block.replace(0, name.size(), name);
    std::snprintf(&block[100], 8, "%07o", 0644);
    std::snprintf(&block[124], 12, "%011o", static_cast<unsigned>(data.size()));
    std::snprintf(&block[136], 12, "%011o", 0u);
    block[156] = type;
    block.replace(257, 6, std::string("ustar\0", 6));
    block.replace(263, 2, "00");
    // The checksum is summed with its own field read as eight spaces, so the blanks go in after
    // the other fields and before the loop. The last snprintf writes six digits and a NUL, which
    // leaves the eighth byte a space.
    block.replace(148, 8, std::string(8, ' '));
    unsigned sum = 0;
    for (unsigned char c : block)
        sum += c;
    std::snprintf(&block[148], 8, "%06o", sum);
    std::string padded = data;
    // Rounds up to whole blocks: 5 bytes become 512, 512 stay 512, and an empty entry gets no data
    // block.
    padded.resize((data.size() + 511) / 512 * 512, '\0');
    return block + padded;
}

std::string paxRecord(const std::string& key, const std::string& value) {
    // The length counts its own digits.
    const std::string body = " " + key + "=" + value + "\n";
    // Starts from a length of one digit and grows until it fits: " mtime=1.5\n" is 11 bytes, so 12
    // fails (2 + 11 = 13) and 13 holds.
    size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length)
        ++length;
    return std::to_string(length) + body;
}

} // namespace

TEST(KTarArchive, paxPathRecordsNameTheEntries) {
    GameFolder game;
    const std::string deep = "data/" + std::string(120, 'p') + "/deep.txt";
    // The global header gives data/global.txt to entries without a usable path of their own: cut1,
    // and also data/plain.txt, whose record "9 bad\n" claims 9 bytes but has 6. The middle 'x'
    // header covers only cut2. The 1024 zero bytes are the two empty blocks that end a tar file.
    std::string tar = tarEntry("PaxHeaders/g", 'g', paxRecord("comment", "made by hand") + paxRecord("path", "data/global.txt")) +
                      tarEntry("cut1", '0', "first") +                                    // the global default
                      tarEntry("PaxHeaders/x", 'x', paxRecord("mtime", "1.5") + paxRecord("path", deep)) +
                      tarEntry("cut2", '0', "second") +                                   // its own record wins
                      tarEntry("PaxHeaders/x", 'x', "9 bad\n") + tarEntry("data/plain.txt", '0', "third") +
                      std::string(1024, '\0');
    game.write("data.pak", tar);
    std::unique_ptr<KTarArchive> archive = KTarArchive::load((game / "data.pak").string());
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak")), KResource::kOk);
    EXPECT_EQ(loadData(deep), "second");
    EXPECT_EQ(loadData("data/plain.txt"), "<none>") << "the global path names every later entry";
    EXPECT_EQ(loadData("data/global.txt"), "first") << "the first of two same names wins";
    EXPECT_FALSE(KResource::exists("cut1"));
    EXPECT_FALSE(KResource::exists("cut2"));
}
