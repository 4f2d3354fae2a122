/*
 * Runs the pack tool on a small folder, mounts the result through KResource and compares the
 * entries byte for byte, for plain, stored and password-protected archives. The cases share one
 * data.pak as well as the global mounts and log, so a case drops the old mount first and clears
 * the log after the errors it expects.
 */
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using testsupport::GameFolder;
using testsupport::loadData;

TEST(PackTool, packedArchivesMountPlainAndEncrypted) {
    GameFolder game;
    testsupport::TempDir work;
    std::string text, noise;
    for (int i = 0; i < 3000; ++i)
        text += "entry " + std::to_string(i) + "\n";
    uint32_t x = 7;
    // Takes the top byte of a 32-bit generator that wraps on overflow, so the noise is the same on
    // each run.
    for (int i = 0; i < 5000; ++i, x = x * 1664525 + 1013904223)
        noise += static_cast<char>(x >> 24); // does not deflate: stored
    testsupport::writeFile(work.path() / "data/text.txt", text);
    testsupport::writeFile(work.path() / "data/sub/noise.bin", noise);
    testsupport::writeFile(work.path() / "data/empty.txt", "");
    testsupport::writeFile(work.path() / "password.txt", "from a file\n");

    // Must outlive cases, which keeps its c_str(). The newline that ends the file isn't part of
    // the password.
    const std::string fileOption = "--password-file '" + (work.path() / "password.txt").string() + "'";
    struct Case {
        const char* options;
        const char* password; // what the game is given
    } cases[] = {
        {"", ""},
        {"--store", ""},
        {"--password-env PACK_PASSWORD", "from the environment"},
        {fileOption.c_str(), "from a file"},
    };
    testsupport::ScopedEnv environment("PACK_PASSWORD", "from the environment");

    // data.pak is left as the last case packed it, and the unzip check after the loop needs it
    // encrypted with "from a file", so that case has to stay last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        KResource::dropArchives();
        ASSERT_TRUE(testsupport::run(testsupport::toolPath("pack") + " " + c.options + " '" + (work.path() / "data").string() + "' '" +
                                     (game / "data.pak").string() + "'"));
        ASSERT_EQ(KResource::addArchive((game / "data.pak").string(), c.password), KResource::kOk);
        EXPECT_EQ(loadData("text.txt"), text);
        EXPECT_EQ(loadData("sub/noise.bin"), noise);
        EXPECT_EQ(loadData("empty.txt"), "");
        EXPECT_EQ(KLog::contents(), "");
        if (*c.password) {
            KResource::dropArchives();
            // Mounting succeeds with a wrong password; it is the entries that can't be read.
            ASSERT_EQ(KResource::addArchive((game / "data.pak").string(), "not it"), KResource::kOk);
            EXPECT_EQ(loadData("text.txt"), "<none>");
            EXPECT_EQ(loadData("sub/noise.bin"), "<none>");
            KLog::clear();
        }
    }
    // The zip program's own test agrees with our encryption.
    EXPECT_TRUE(testsupport::run("unzip -t -P 'from a file' '" + (game / "data.pak").string() + "'"));
    // With the variable unset the tool has to fail, not pack without a password.
    EXPECT_FALSE(testsupport::run(testsupport::toolPath("pack") + " --password-env PACK_UNSET_VARIABLE '" + work.path().string() + "' '" +
                                  (game / "other.pak").string() + "'"));
}
