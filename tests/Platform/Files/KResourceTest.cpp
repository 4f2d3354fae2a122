/*
 * Checks how data names are resolved, which source answers for a name and how opened files behave.
 * A name is reduced to a relative one or refused; then the mounted archives are asked in mount
 * order and the program's folder last, unless the disk alone has the exact spelling. Reading works
 * alike whatever the source. The base folder and the mounted archives are shared by the process,
 * so tests set up a game folder first and drop archives between sources.
 */
#include "Platform/Files/KDataPath.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "support/ArchiveMaker.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using testsupport::GameFolder;
using testsupport::loadData;
using testsupport::logHas;

namespace {

// Bytes that deflate well but not trivially, so reads cross many inflate steps.
std::string sampleBytes(size_t n) {
    std::string s(n, '\0');
    // A fixed start gives the same bytes on each run, so a failure can be repeated.
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps at 32 bits, which is well defined and part of the generator.
        x = x * 1103515245 + 12345;
        // Takes bits 16 to 18, since the low bits of such a generator repeat quickly. Each 512th
        // byte is raised by one: at i = 0 the index is 4, so 'e' becomes 'f'.
        s[i] = static_cast<char>("abcdefgh"[(x >> 16) & 7] + (i % 512 == 0 ? 1 : 0));
    }
    return s;
}

} // namespace

TEST(KDataPath, resolvesDataNamesAndRefusesNamesLeavingTheFolder) {
    const std::string base = "/games/Demo";
    // "/games/Demo2" begins with the same letters as the base but is another folder, so a match
    // has to end at a separator. The base itself is refused because it leaves no file name.
    struct Case {
        const char* name;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"data/game.cfg", "data/game.cfg"},
        {"data\\game.cfg", "data/game.cfg"},
        {"\\data\\game.cfg", "data/game.cfg"},
        {":data/game.cfg", "data/game.cfg"},
        {"./data//game.cfg", "data/game.cfg"},
        {"/games/Demo/data/game.cfg", "data/game.cfg"},
        {"\\GAMES\\demo\\data\\game.cfg", "data/game.cfg"},
        {"/games/Demo2/data/game.cfg", nullptr},
        {"/etc/passwd", nullptr},
        {"data/../../etc/passwd", nullptr},
        {"..\\secret.txt", nullptr},
        {"C:\\Windows\\win.ini", nullptr},
        {"", nullptr},
        {"/games/Demo", nullptr},
    };
    for (const Case& c : cases) {
        // The fallback text makes an unexpected refusal fail the comparison instead of reading an
        // empty optional. The dereference in the other branch runs only on failure, when there is
        // a value.
        std::optional<std::string> resolved = KDataPath::resolve(c.name, base);
        if (c.expected)
            EXPECT_EQ(resolved.value_or("<refused>"), c.expected) << c.name;
        else
            EXPECT_FALSE(resolved) << c.name << " -> " << *resolved;
    }
    // Here a full path is built rather than a name checked: a slash at the end of the base is not
    // doubled, and a drive path comes back with its slashes turned instead of being refused.
    EXPECT_EQ(KDataPath::fullPath("\\data\\x.png", base), "/games/Demo/data/x.png");
    EXPECT_EQ(KDataPath::fullPath("data/x.png", base + "/"), "/games/Demo/data/x.png");
    EXPECT_EQ(KDataPath::fullPath("C:\\x.png", base), "C:/x.png");
}

TEST(KResource, withoutArchivesEveryFileComesFromTheFolder) {
    GameFolder game;
    game.write("data/game.cfg", "from disk");
    KLog::setVerbose(true);

    EXPECT_EQ(loadData("data/game.cfg"), "from disk");
    EXPECT_TRUE(logHas("Resource: opened 'data/game.cfg' (filesystem)"));
    int error = 0;
    // A failed open returns null and puts the reason in the optional second argument.
    EXPECT_EQ(KResource::open("data/missing.cfg", &error), nullptr);
    EXPECT_EQ(error, KResource::kFileNotFound);
    EXPECT_TRUE(logHas("Resource: failed to open 'data/missing.cfg'"));
    EXPECT_EQ(KResource::open("data", &error), nullptr) << "a folder is not a file";
}

TEST(KResource, earlierArchivesHideLaterOnesAndArchivesHideTheDisk) {
    GameFolder game;
    testsupport::TempDir work;
    testsupport::writeFile(work.path() / "zip/data/a.txt", "zip a");
    testsupport::writeFile(work.path() / "tar/data/a.txt", "tar a");
    testsupport::writeFile(work.path() / "tar/data/b.txt", "tar b");
    // Both archives end in .pak, so the format has to be recognised from the contents.
    ASSERT_TRUE(testsupport::zipFolder(work.path() / "zip", game / "first.pak"));
    ASSERT_TRUE(testsupport::tarFolder(work.path() / "tar", game / "second.pak"));
    game.write("data/a.txt", "disk a");
    game.write("data/b.txt", "disk b");
    game.write("data/c.txt", "disk c");

    // Mount order sets the priority: a.txt is in all three sources, b.txt in the TAR and on disk,
    // c.txt only on disk.
    ASSERT_EQ(KResource::addArchive(KResource::fullPath("first.pak")), KResource::kOk);
    ASSERT_EQ(KResource::addArchive(KResource::fullPath("second.pak")), KResource::kOk);
    KLog::setVerbose(true);
    EXPECT_EQ(loadData("data/a.txt"), "zip a");
    EXPECT_TRUE(logHas("Resource: opened 'data/a.txt' (archive)"));
    EXPECT_EQ(loadData("data/b.txt"), "tar b");
    EXPECT_EQ(loadData("data/c.txt"), "disk c");
    // Backslashes and the program's folder in front find the same entry.
    EXPECT_EQ(loadData(KResource::baseFolder() + "\\data\\a.txt"), "zip a");
    EXPECT_EQ(loadData("\\data\\b.txt"), "tar b");

    KFileInfo inArchive, onDisk;
    // Taken while the archive is still mounted, to be compared with the disk file of the same name
    // after the drop. The sizes 5 and 6 tell "zip a" from "disk a".
    ASSERT_TRUE(KResource::fileInfo("data/a.txt", inArchive));
    EXPECT_EQ(inArchive.size, 5);
    KResource::dropArchives();
    EXPECT_TRUE(KResource::mountedArchives().empty());
    EXPECT_EQ(loadData("data/a.txt"), "disk a");
    ASSERT_TRUE(KResource::fileInfo("data/a.txt", onDisk));
    EXPECT_EQ(onDisk.size, 6);
    // The stamp has to show that another source now answers for the same name.
    EXPECT_NE(onDisk.stamp, inArchive.stamp);
}

TEST(KResource, namesMatchWithoutRegardToCaseAndAnExactSpellingWins) {
    GameFolder game;
    testsupport::TempDir work;
    // The same layout in a folder, a ZIP and a TAR: a mixed-case file, and two siblings that
    // differ only in case.
    const std::pair<const char*, const char*> files[] = {
        {"Data/Scenes/Hall.png", "hall"}, {"data/Pair.txt", "upper"}, {"data/pair.txt", "lower"}};
    // This needs a file system that respects case, or the second pair file would overwrite the
    // first.
    for (const auto& [name, bytes] : files) {
        testsupport::writeFile(work.path() / "pack" / name, bytes);
        game.write(std::string("disk/") + name, bytes);
    }
    ASSERT_TRUE(testsupport::zipFolder(work.path() / "pack", work.path() / "data.zip"));
    ASSERT_TRUE(testsupport::tarFolder(work.path() / "pack", work.path() / "data.tar"));

    struct Source {
        const char* what;
        // The folder's copy sits under "disk/", so its names cannot be mistaken for those in the
        // archives.
        const char* prefix;
        std::filesystem::path archive; // empty: the program's folder
    };
    const Source sources[] = {{"folder", "disk/", {}}, {"zip", "", work.path() / "data.zip"},
                              {"tar", "", work.path() / "data.tar"}};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.what);
        KResource::dropArchives();
        if (!source.archive.empty()) {
            ASSERT_EQ(KResource::addArchive(source.archive.string()), KResource::kOk);
        }
        const std::string p = source.prefix;
        for (const char* name : {"Data/Scenes/Hall.png", "data/scenes/hall.png", "DATA\\SCENES\\HALL.PNG"})
            EXPECT_EQ(loadData(p + name), "hall") << name;
        EXPECT_EQ(loadData(p + "data/Pair.txt"), "upper");
        EXPECT_EQ(loadData(p + "data/pair.txt"), "lower");
        // Two siblings fit this spelling equally well, so only existence is checked, not which one
        // answers.
        EXPECT_TRUE(KResource::exists(p + "data/PAIR.TXT"));
        // One letter short: a name must match in full, not just at its beginning.
        EXPECT_FALSE(KResource::exists(p + "data/scenes/hall.pn"));
        EXPECT_FALSE(KResource::exists(p + "data/scenes")) << "a folder is not a file";
    }

    // An exact spelling on disk wins over an archive's entry that differs only in case.
    KResource::dropArchives();
    ASSERT_EQ(KResource::addArchive((work.path() / "data.zip").string()), KResource::kOk);
    // The archive spells this "Data/Scenes/Hall.png", so only the disk has the exact name.
    game.write("data/scenes/hall.png", "disk hall");
    EXPECT_EQ(loadData("data/scenes/hall.png"), "disk hall");
    EXPECT_EQ(loadData("data/SCENES/hall.png"), "hall") << "no exact match: the archive comes first";

    // A file added after a folder was listed is found at once.
    KResource::dropArchives();
    // The folder was already searched in the loop above. Finding "Later.txt" by another spelling
    // needs its listing, and an outdated one would miss the file.
    game.write("disk/data/Later.txt", "later");
    EXPECT_EQ(loadData("disk/data/later.txt"), "later");
}

TEST(KResource, namesLeavingTheFolderAreRefusedWithALogLine) {
    testsupport::TempDir outer;
    testsupport::writeFile(outer.path() / "secret.txt", "secret");
    std::filesystem::create_directories(outer.path() / "game");
    GameFolder game; // a different folder: the secret lies outside of it
    // Replaces the base set up by the game folder. The new one exists directly below the secret,
    // so "../secret.txt" does lead to a real file.
    KResource::setBaseFolder((outer.path() / "game").string());

    for (std::string name : {std::string("../secret.txt"), std::string("data\\..\\..\\secret.txt"),
                             (outer.path() / "secret.txt").string()}) {
        KLog::clear();
        EXPECT_EQ(loadData(name), "<none>") << name;
        // The log repeats the name as it was given, backslashes included.
        EXPECT_TRUE(logHas("Resource: refused '" + name + "' (outside the program's folder)")) << KLog::contents();
        EXPECT_FALSE(KResource::exists(name));
    }
}

TEST(KResource, anArchiveThatIsNeitherZipNorTarIsReportedMissing) {
    GameFolder game;
    // At 3000 bytes this is longer than a TAR header, so it is turned down for its contents and
    // not for being short.
    game.write("garbage.pak", sampleBytes(3000));
    game.write("empty.pak", "");
    for (const char* name : {"garbage.pak", "empty.pak", "absent.pak"}) {
        std::string path = KResource::fullPath(name);
        KLog::clear();
        // Unreadable, empty and absent files all give the same result and the same log line.
        EXPECT_EQ(KResource::addArchive(path), KResource::kArchiveMissing);
        EXPECT_TRUE(logHas("Resource: missing archive '" + path + "'\n")) << KLog::contents();
    }
    // A failed mount must leave no entry behind.
    EXPECT_TRUE(KResource::mountedArchives().empty());
}

TEST(KResource, openFilesReadSeekAndTellAlikeInEveryKindOfSource) {
    GameFolder game;
    testsupport::TempDir work;
    const std::string bytes = sampleBytes(700000);
    testsupport::writeFile(work.path() / "data/big.bin", bytes);
    ASSERT_TRUE(testsupport::zipFolder(work.path(), game / "deflated.zip"));
    ASSERT_TRUE(testsupport::zipFolder(work.path(), game / "stored.zip", "-0"));
    ASSERT_TRUE(testsupport::zipFolder(work.path(), game / "encrypted.zip", "-P pass"));
    ASSERT_TRUE(testsupport::tarFolder(work.path(), game / "plain.tar"));
    game.write("data/big.bin", bytes);

    // The empty name stands for the program's folder, with no archive mounted.
    for (const char* archive : {"deflated.zip", "stored.zip", "encrypted.zip", "plain.tar", ""}) {
        SCOPED_TRACE(archive);
        KResource::dropArchives();
        if (*archive) {
            // The password is passed for each archive, and those without encryption must still
            // mount.
            ASSERT_EQ(KResource::addArchive(KResource::fullPath(archive), "pass"), KResource::kOk);
        }
        std::unique_ptr<KResourceFile> file = KResource::open("data/big.bin");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->size(), static_cast<int64_t>(bytes.size()));

        std::string head(1000, '\0');
        EXPECT_EQ(file->read(head.data(), head.size()), head.size());
        EXPECT_EQ(head, bytes.substr(0, 1000));
        // Skips ahead from 1000, so a deflated entry has to get past the bytes between without
        // returning them.
        ASSERT_TRUE(file->seek(500000));
        std::string middle(300, '\0');
        EXPECT_EQ(file->read(middle.data(), middle.size()), middle.size());
        EXPECT_EQ(middle, bytes.substr(500000, 300));
        // The position was 500300 after the last read, so this leads to 300300. Deflated data
        // cannot be decoded backwards, so such an entry needs more than a changed offset.
        ASSERT_TRUE(file->seek(-200000, SEEK_CUR)); // backwards
        EXPECT_EQ(file->tell(), 300300);
        EXPECT_EQ(file->read(middle.data(), middle.size()), middle.size());
        EXPECT_EQ(middle, bytes.substr(300300, 300));
        ASSERT_TRUE(file->seek(-10, SEEK_END));
        std::string tail(100, '\0');
        // Ten bytes are left and 100 are asked for: the read returns the ten, and the next one
        // returns 0.
        EXPECT_EQ(file->read(tail.data(), tail.size()), 10u);
        EXPECT_EQ(tail.substr(0, 10), bytes.substr(bytes.size() - 10));
        EXPECT_EQ(file->read(tail.data(), tail.size()), 0u);
        // Seeks past the end or before the start are refused and leave the position where it was,
        // at 700000.
        EXPECT_FALSE(file->seek(1, SEEK_END));
        EXPECT_FALSE(file->seek(-1));
        EXPECT_EQ(file->tell(), static_cast<int64_t>(bytes.size()));
        // Short reads at the end and refused seeks do not count as failures of the file.
        EXPECT_FALSE(file->failed());
    }
}

TEST(KResource, stampsChangeWhenTheFileChanges) {
    GameFolder game;
    game.write("data/x.cfg", "one");
    // Set back two hours, so the second write gets a different time even where file times are
    // coarse.
    std::filesystem::last_write_time(game / "data/x.cfg", std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    KFileInfo before, after;
    ASSERT_TRUE(KResource::fileInfo("data/x.cfg", before));
    EXPECT_NE(before.stamp, 0);
    game.write("data/x.cfg", "two!");
    ASSERT_TRUE(KResource::fileInfo("data/x.cfg", after));
    EXPECT_NE(after.stamp, before.stamp);
    EXPECT_EQ(after.size, 4);
    EXPECT_FALSE(KResource::fileInfo("data/none.cfg", after));
}

TEST(KResource, droppingEverythingAlsoDropsTheFolder) {
    GameFolder game;
    game.write("data/x.cfg", "x");
    // Unlike dropping the archives, this also forgets the program's folder. The file stays on disk
    // but is not found until the folder is set again.
    KResource::dropEverything();
    EXPECT_EQ(loadData("data/x.cfg"), "<none>");
    KResource::setBaseFolder(game.path().string());
    EXPECT_EQ(loadData("data/x.cfg"), "x");
}

TEST(KResource, openFilesOutliveTheirArchiveAndReadersRunBesideRemounts) {
    GameFolder game;
    testsupport::TempDir work;
    const std::string packed = sampleBytes(50000);
    testsupport::writeFile(work.path() / "data/a.bin", packed);
    ASSERT_TRUE(testsupport::zipFolder(work.path(), game / "data.pak"));
    // Gives the readers below a valid answer for the moments when the archive is not mounted.
    game.write("data/a.bin", "disk");
    const std::string archive = KResource::fullPath("data.pak");
    ASSERT_EQ(KResource::addArchive(archive), KResource::kOk);

    std::unique_ptr<KResourceFile> open = KResource::open("data/a.bin");
    ASSERT_NE(open, nullptr);
    // The file was opened from this archive and not yet read, so it must keep what it needs to
    // deliver all its bytes.
    KResource::dropArchives();
    std::string whole(packed.size(), '\0');
    EXPECT_EQ(open->read(whole.data(), whole.size()), whole.size());
    EXPECT_EQ(whole, packed);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                std::string got = loadData("data/a.bin");
                if (got != packed && got != "disk")
                    ++wrong;
            }
        });
    }
    // Mounts and drops while the four readers are loading, so lookups meet the list of archives in
    // both states.
    for (int i = 0; i < 100; ++i) {
        KResource::addArchive(archive);
        KResource::dropArchives();
    }
    // Must come before the joins, since the readers loop until they see it and joining would
    // otherwise never end.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}
