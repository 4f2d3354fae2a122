/*
 * Runs the file service's listing, renaming, copying and removal on real files, and checks that it
 * works only inside the state and documents folders. The fixture gives each test an isolated home,
 * and KSystem supplies the two folders in it. Tests call KFiles and then look at the disk by other
 * means, so a wrong effect shows even when the returned value is right. Refusals are also looked
 * for in the log, which the whole process shares.
 */
#include "Platform/Files/KFiles.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A state folder and a documents folder inside an isolated home, and one folder beside them
// that the service must never touch.
class KFilesTest : public ::testing::Test {
protected:
    // The home member is built before this body runs, so KSystem is asked for its folders only
    // once the isolated home is in place.
    KFilesTest() {
        KLog::setEcho(false);
        KLog::clear();
        state = KSystem::makeStateFolder("Company", "FilesTest");
        documents = KSystem::getDocumentsFolder();
        fs::create_directories(documents);
        outside = (home.path() / "elsewhere").string();
        testsupport::writeFile(outside + "/keep.txt", "keep");
    }
    // The echo setting belongs to the process, so it is turned back on for the tests that follow.
    ~KFilesTest() override { KLog::setEcho(true); }

    static bool logHas(const std::string& text) { return KLog::contents().find(text) != std::string::npos; }

    testsupport::IsolatedHome home;
    std::string state, documents, outside;
};

TEST_F(KFilesTest, ListsAFolderInNameOrderWithItsKinds) {
    // With an empty state the paths below would start at the root of the file system, so the test
    // stops here.
    ASSERT_FALSE(state.empty());
    // Written in reverse, so the order expected below cannot come from the order of creation.
    testsupport::writeFile(state + "/profile_b.sav", "b");
    testsupport::writeFile(state + "/profile_a.sav", "a");
    fs::create_directories(state + "/profiles");
    std::vector<std::string> seen;
    EXPECT_TRUE(KFiles::listFolder(state, [&](const std::string& name, bool isFolder, const std::string& folder) {
        EXPECT_EQ(folder, state);
        seen.push_back(name + (isFolder ? "/" : ""));
    }));
    // Folders are not grouped apart: "profiles" comes last because '_' sorts before 's' at the
    // eighth character.
    EXPECT_EQ(seen, (std::vector<std::string>{"profile_a.sav", "profile_b.sav", "profiles/"}));
    // A folder this test put nothing into still lists with success, while a missing one fails.
    EXPECT_TRUE(KFiles::listFolder(documents, [](const std::string&, bool, const std::string&) {}));
    EXPECT_FALSE(KFiles::listFolder(state + "/missing", [](const std::string&, bool, const std::string&) {}));
    EXPECT_TRUE(KFiles::exists(state + "\\profiles"));
    EXPECT_FALSE(KFiles::exists(state + "/missing"));
}

TEST_F(KFilesTest, RenamesAndRemovesFilesAndEmptyFolders) {
    testsupport::writeFile(state + "/profiles.temp", "new");
    testsupport::writeFile(state + "/profiles.sav", "old");
    EXPECT_TRUE(KFiles::renameFile(state + "/profiles.temp", state + "/profiles.sav")) << "replaces the old file";
    EXPECT_EQ(testsupport::readFile(state + "/profiles.sav"), "new");
    EXPECT_FALSE(fs::exists(state + "/profiles.temp"));
    // The rename above used up the source, so the same call now has nothing to move.
    EXPECT_FALSE(KFiles::renameFile(state + "/profiles.temp", state + "/other.sav")) << "nothing to rename";

    testsupport::writeFile(state + "/profile_a_c.bak", "older");
    EXPECT_TRUE(KFiles::copyFile(state + "/profiles.sav", state + "/profile_a_c.bak")) << "replaces the old copy";
    EXPECT_EQ(testsupport::readFile(state + "/profile_a_c.bak"), "new");
    EXPECT_EQ(testsupport::readFile(state + "/profiles.sav"), "new");
    // No helper file may stay beside the target after a copy.
    EXPECT_FALSE(fs::exists(state + "/profile_a_c.bak.copy"));
    // A copy that fails must leave the existing target as it was, which the next line checks.
    EXPECT_FALSE(KFiles::copyFile(state + "/missing.sav", state + "/profile_a_c.bak"));
    EXPECT_EQ(testsupport::readFile(state + "/profile_a_c.bak"), "new");

    testsupport::writeFile(documents + "/shot.png", "png");
    EXPECT_TRUE(KFiles::removeFile(documents + "/shot.png"));
    EXPECT_FALSE(fs::exists(documents + "/shot.png"));
    EXPECT_FALSE(KFiles::removeFile(documents + "/shot.png"));

    fs::create_directories(state + "/profile_ann_main");
    testsupport::writeFile(state + "/profile_ann_main/global.sav", "g");
    // Removal does not descend into folders: the file inside has to go first, as the calls below
    // do.
    EXPECT_FALSE(KFiles::removeFolder(state + "/profile_ann_main")) << "not empty";
    EXPECT_FALSE(KFiles::removeFile(state + "/profile_ann_main")) << "a folder is not a file";
    EXPECT_TRUE(KFiles::removeFile(state + "/profile_ann_main/global.sav"));
    EXPECT_TRUE(KFiles::removeFolder(state + "/profile_ann_main"));
    EXPECT_FALSE(fs::exists(state + "/profile_ann_main"));

    // A folder goes whole to a free name, never onto a file or another folder, and a file is
    // no folder.
    testsupport::writeFile(state + "/profile_bo_main/global.sav", "g");
    fs::create_directories(state + "/empty");
    // A plain POSIX rename would replace an empty folder, so refusing this one takes a check of
    // its own.
    EXPECT_FALSE(KFiles::renameFolder(state + "/profile_bo_main", state + "/empty"));
    EXPECT_FALSE(KFiles::renameFolder(state + "/profile_bo_main", state + "/profiles.sav"));
    EXPECT_FALSE(KFiles::renameFolder(state + "/profiles.sav", state + "/kept"));
    EXPECT_FALSE(KFiles::renameFile(state + "/profile_bo_main", state + "/kept"));
    // The name "kept" is still free here because the two refused calls above created nothing.
    EXPECT_TRUE(KFiles::renameFolder(state + "/profile_bo_main", state + "/kept"));
    EXPECT_EQ(testsupport::readFile(state + "/kept/global.sav"), "g");
    EXPECT_FALSE(fs::exists(state + "/profile_bo_main"));
    EXPECT_EQ(testsupport::readFile(state + "/profiles.sav"), "new");
}

TEST_F(KFilesTest, PathsOutsideTheGameFoldersAreRefused) {
    testsupport::writeFile(state + "/mine.sav", "mine");
    // The second path starts with the state folder's own text and then climbs out, so comparing
    // beginnings is not enough to refuse it.
    const std::string refused[] = {
        outside + "/keep.txt",
        state + "/../../../../elsewhere/keep.txt",
        "elsewhere/keep.txt", // not a full path
        "",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        // Cleared for each path, so the log line found below must come from one of this path's own
        // calls.
        KLog::clear();
        EXPECT_FALSE(KFiles::removeFile(path));
        // One side is allowed and the other is not, in both directions, so source and target must
        // each be checked.
        EXPECT_FALSE(KFiles::renameFile(state + "/mine.sav", path));
        EXPECT_FALSE(KFiles::renameFile(path, state + "/taken.sav"));
        EXPECT_FALSE(KFiles::renameFolder(state, path));
        EXPECT_FALSE(KFiles::copyFile(state + "/mine.sav", path));
        EXPECT_FALSE(KFiles::listFolder(path, [](const std::string&, bool, const std::string&) {}));
        EXPECT_TRUE(logHas("outside the state and documents folders"));
    }
    EXPECT_EQ(testsupport::readFile(outside + "/keep.txt"), "keep");
    EXPECT_EQ(testsupport::readFile(state + "/mine.sav"), "mine");

    // The game folders themselves stay, and a link out of them is removed, not followed.
    EXPECT_FALSE(KFiles::removeFolder(state));
    EXPECT_FALSE(KFiles::renameFile(documents, state + "/docs"));
    // The target is inside the state folder and free, so only the source, a game folder itself, is
    // the reason to refuse.
    EXPECT_FALSE(KFiles::renameFolder(documents, state + "/docs"));
    // The link itself lies in the state folder, so it may be removed while the file it points to
    // stays.
    fs::create_symlink(outside + "/keep.txt", state + "/link.txt");
    EXPECT_TRUE(KFiles::removeFile(state + "/link.txt"));
    EXPECT_EQ(testsupport::readFile(outside + "/keep.txt"), "keep");
    fs::create_directory_symlink(outside, state + "/out");
    // The text of this path is inside, but its folder resolves to the outside one, so the file
    // must stay.
    EXPECT_FALSE(KFiles::removeFile(state + "/out/keep.txt"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

// The folders are kept between calls: a new state folder or documents folder must take the
// old one's place at once, and a link into a game folder still counts as inside.
TEST_F(KFilesTest, FollowsTheGameFoldersWhenTheyChange) {
    testsupport::writeFile(state + "/a.sav", "a");
    // This first call succeeds with the original folders, so the service has had a chance to keep
    // them before they change.
    EXPECT_TRUE(KFiles::renameFile(state + "/a.sav", state + "/b.sav"));

    const std::string later = KSystem::makeStateFolder("Company", "Later");
    testsupport::writeFile(later + "/a.sav", "a");
    // The source exists, left there by the first rename, so only the change of state folder can
    // make this fail.
    EXPECT_FALSE(KFiles::renameFile(state + "/b.sav", state + "/c.sav")) << "the old state folder";
    EXPECT_TRUE(KFiles::renameFile(later + "/a.sav", later + "/b.sav"));

    const std::string moved = (home.path() / "Moved").string();
    // The same file is put in both places, so the two results below depend on the folder alone.
    testsupport::writeFile(documents + "/shot.png", "png");
    testsupport::writeFile(moved + "/shot.png", "png");
    // Nothing tells the service about the new value; it has to notice the changed variable by
    // itself.
    testsupport::ScopedEnv documentsNow("XDG_DOCUMENTS_DIR", moved);
    EXPECT_FALSE(KFiles::removeFile(documents + "/shot.png")) << "the old documents folder";
    EXPECT_TRUE(KFiles::removeFile(moved + "/shot.png"));

    fs::create_directories(later + "/saves");
    fs::create_directory_symlink(later + "/saves", later + "/linked");
    testsupport::writeFile(later + "/saves/x.sav", "x");
    // The link resolves to a folder still inside the state folder, so the move is allowed, and it
    // replaces the b.sav written earlier.
    EXPECT_TRUE(KFiles::renameFile(later + "/linked/x.sav", later + "/b.sav"));
    EXPECT_EQ(testsupport::readFile(later + "/b.sav"), "x");
}

} // namespace
