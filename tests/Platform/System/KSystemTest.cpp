/*
 * Checks the state and documents folders, the one-holder instance lock and the random generators.
 * The folder tests run in an isolated home, as they create folders and change environment
 * variables.
 */
#include "Platform/System/KSystem.h"
#include "Platform/System/KInstanceLock.h"
#include "Platform/System/KRandom.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(KSystem, StateFolderFollowsXdgDataHome) {
    testsupport::IsolatedHome home;
    std::string folder = KSystem::makeStateFolder("Company", "Game");
    EXPECT_EQ(folder, (home.path() / ".local/share/Company/Game").string());
    EXPECT_TRUE(fs::is_directory(folder));

    unsetenv("XDG_DATA_HOME"); // unset: the default below HOME
    // An empty company name adds no level of its own, so the game's folder sits directly in the
    // data folder.
    EXPECT_EQ(KSystem::makeStateFolder("", "Game"), (home.path() / ".local/share/Game").string());
    setenv("XDG_DATA_HOME", "relative/path", 1); // not absolute: ignored
    EXPECT_EQ(KSystem::makeStateFolder("C", "G"), (home.path() / ".local/share/C/G").string());
}

TEST(KSystem, RefusedNamesMakeNoFolder) {
    testsupport::IsolatedHome home;
    // Empty names, dot names, either kind of slash and control characters are refused in the game
    // name; the company name is checked as well.
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "tab\there", "../up"})
        EXPECT_EQ(KSystem::makeStateFolder("Company", name), "") << name;
    EXPECT_EQ(KSystem::makeStateFolder("..", "Game"), "");
    EXPECT_FALSE(fs::exists(home.path() / ".local/share/Game"));
    EXPECT_TRUE(KSystem::isSafeFileName("Profile 1 é"));
}

TEST(KSystem, DocumentsFolder) {
    testsupport::IsolatedHome home;
    EXPECT_EQ(KSystem::getDocumentsFolder(), (home.path() / "Documents").string());

    // With the variable gone, the answer comes from user-dirs.dirs: comments and other keys are
    // passed over and $HOME is expanded. A relative value, as in the last case, falls back to
    // Documents.
    unsetenv("XDG_DOCUMENTS_DIR");
    testsupport::writeFile(home.path() / ".config/user-dirs.dirs",
                           "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(KSystem::getDocumentsFolder(), (home.path() / "Dokumente").string());

    testsupport::writeFile(home.path() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"relative\"\n");
    EXPECT_EQ(KSystem::getDocumentsFolder(), (home.path() / "Documents").string());
}

TEST(KInstanceLock, OnlyOneHolderAtATime) {
    testsupport::TempDir dir;
    KInstanceLock first;
    ASSERT_TRUE(first.acquire(dir.path().string()));
    {
        // A second holder in the same process is refused too, so the lock must belong to the
        // object, not the process.
        KInstanceLock second;
        EXPECT_FALSE(second.acquire(dir.path().string()));
        first.release();
        EXPECT_TRUE(second.acquire(dir.path().string()));
    }
    EXPECT_TRUE(first.acquire(dir.path().string())) << "the second holder released it on destruction";
    KInstanceLock missing;
    EXPECT_FALSE(missing.acquire((dir.path() / "no/such/folder").string()));
}

TEST(KRandom, SeededGeneratorsRepeatKnownSequences) {
    // The classic 15-bit sequence for seed 1.
    KRandom::seedRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(KRandom::rand(), value);

    // MT19937's reference value: the 10000th output for the default seed.
    KRandom::seed(5489u);
    // seed() and getRandom() are a generator apart from seedRand() and rand(). Comparing only the
    // last of 10000 outputs still covers the earlier ones, since each state grows out of the one
    // before.
    uint32_t value = 0;
    for (int i = 0; i < 10000; ++i)
        value = KRandom::getRandom();
    EXPECT_EQ(value, 4123659995u);

    KRandom::seedRand(12345);
    int first = KRandom::rand();
    KRandom::seedRand(12345);
    EXPECT_EQ(KRandom::rand(), first);
}
