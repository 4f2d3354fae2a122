/*
 * Checks which source answers a file name when archives and loose files both hold it. Each test
 * sets up a temporary game folder, mounts archives through the one shared loader and reads back by
 * name, so the text returned tells where it came from. The archive mounted first wins and the
 * folder comes last. Each test ends with deleteInstance, so no loader instance carries over into
 * the next.
 */
#include "Core/Resources/EArchiveResourceLoader.h"
#include "Core/Resources/EFileBuffer.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "support/ArchiveMaker.h"

#include <gtest/gtest.h>

using testsupport::GameFolder;
using testsupport::logHas;

namespace {

std::string read(const char* name) {
    EFileBuffer buffer;
    return buffer.load(name) ? buffer.text() : "<none>";
}

// Packs one archive of the game folder from name/contents pairs.
void pack(const GameFolder& game, const char* archive, std::initializer_list<std::pair<const char*, const char*>> files,
          const std::string& options = std::string()) {
    // The files are staged outside the game folder, so a later read can find them in the archive
    // alone and not as loose files.
    testsupport::TempDir work;
    for (const auto& [name, contents] : files)
        testsupport::writeFile(work.path() / name, contents);
    ASSERT_TRUE(testsupport::zipFolder(work.path(), game / archive, options));
}

} // namespace

TEST(EArchiveResourceLoader, dataPakHidesTheGraphicsArchiveWhichHidesTheFolder) {
    GameFolder game;
    testsupport::ScopedEnv password("HO_ARCHIVE_PASSWORD", "open sesame");
    pack(game, "data.pak", {{"data/game.cfg", "from data.pak"}}, "-P 'open sesame'");
    pack(game, "data_sd.pak", {{"data/game.cfg", "from data_sd.pak"}, {"data/sd.cfg", "sd only"}});
    game.write("data/sd.cfg", "disk");
    game.write("data/disk.cfg", "disk only");

    EArchiveResourceLoader* loader = EArchiveResourceLoader::getInstance();
    EXPECT_EQ(EArchiveResourceLoader::getInstance(), loader);
    EXPECT_TRUE(loader->mount("data.pak"));
    EXPECT_TRUE(loader->mount(EArchiveResourceLoader::graphicsArchive(0)));
    EXPECT_EQ(read("data/game.cfg"), "from data.pak");
    // data.pak has no data/sd.cfg, so the search goes on to the second archive, which answers
    // before the folder's "disk".
    EXPECT_EQ(read("data/sd.cfg"), "sd only");
    EXPECT_EQ(read("data/disk.cfg"), "disk only");
    EArchiveResourceLoader::deleteInstance();
}

TEST(EArchiveResourceLoader, withoutArchivesEverythingComesFromTheFolder) {
    GameFolder game;
    game.write("data/game.cfg", "disk");
    EArchiveResourceLoader* loader = EArchiveResourceLoader::getInstance();
    EXPECT_FALSE(loader->mount("data.pak"));
    EXPECT_TRUE(logHas("Resource: missing archive '" + (game / "data.pak").string() + "'"));
    loader->remount(1);
    EXPECT_TRUE(logHas("Resource: missing archive '" + (game / "data_hd.pak").string() + "'"));
    EXPECT_TRUE(KResource::mountedArchives().empty());
    EXPECT_EQ(read("data/game.cfg"), "disk");
    EArchiveResourceLoader::deleteInstance();
}

TEST(EArchiveResourceLoader, switchingGraphicsSetsLeavesDataPakAndOneSetArchive) {
    GameFolder game;
    pack(game, "data.pak", {{"data/game.cfg", "common"}});
    pack(game, "data_sd.pak", {{"data/pic.txt", "sd"}});
    pack(game, "data_hd.pak", {{"data/pic.txt", "hd"}});
    EArchiveResourceLoader* loader = EArchiveResourceLoader::getInstance();
    loader->mount("data.pak");
    loader->mount(EArchiveResourceLoader::graphicsArchive(0));
    // Starting from the sd set, the values switch back and forth, and 2 counts as hd just like 1.
    // The exact list comparison would catch a set archive left over from the round before, or one
    // placed ahead of data.pak.
    for (int hd : {1, 0, 1, 0, 2}) {
        loader->remount(hd);
        const char* set = hd > 0 ? "data_hd.pak" : "data_sd.pak";
        EXPECT_EQ(KResource::mountedArchives(),
                  (std::vector<std::string>{(game / "data.pak").string(), (game / set).string()}));
        EXPECT_EQ(read("data/pic.txt"), hd > 0 ? "hd" : "sd");
        EXPECT_EQ(read("data/game.cfg"), "common");
    }
    EArchiveResourceLoader::deleteInstance();
}
