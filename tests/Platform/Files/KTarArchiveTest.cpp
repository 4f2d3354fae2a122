#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "Platform/Files/KTarArchive.h"
#include "support/ArchiveMaker.h"

#include <gtest/gtest.h>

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

    struct Case {
        const char* format;
        bool longNameFound; // pax keeps long names in the skipped pax headers
    } cases[] = {{"--format=gnu", true}, {"--format=ustar", true}, {"--format=pax", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        KResource::dropArchives();
        ASSERT_TRUE(testsupport::tarFolder(work.path(), game / "data.pak", c.format));
        ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak")), KResource::kOk);
        EXPECT_EQ(loadData("data/short.txt"), "short");
        EXPECT_EQ(loadData("data/empty.txt"), "");
        EXPECT_EQ(KResource::exists(longName), c.longNameFound);
        if (c.longNameFound) {
            EXPECT_EQ(loadData(longName), "long");
        }
        EXPECT_FALSE(KResource::exists("data/folder"));
        EXPECT_EQ(KLog::contents(), "");
    }
    std::unique_ptr<KTarArchive> pax = KTarArchive::load((game / "data.pak").string());
    ASSERT_NE(pax, nullptr);
    EXPECT_EQ(pax->entryCount(), 3u) << "pax headers are no entries";
}
