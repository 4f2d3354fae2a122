/*
 * Runs the m3level tool as a separate process and checks what it leaves on disk. Good recipes must
 * give the same bytes in each run and match the committed fixture; a faulty one must fail, name
 * the file and line on stderr and leave no output file.
 */
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::filesystem::path kFixtures = testsupport::sourceDir() / "tests/MiniGames/Match3Engine/fixtures";

// The error path is quoted here, but the arguments go in as they are, so callers put their own
// single quotes around paths.
std::string m3level(const std::string& arguments, const std::filesystem::path& errors) {
    // In a subshell, so that its own stderr survives run()'s redirection.
    return "(" + testsupport::toolPath("m3level") + " " + arguments + " 2> '" + errors.string() + "')";
}

} // namespace

// The committed fixture is what the tool makes now, and it makes the same bytes every time.
TEST(M3LevelTool, sameRecipesGiveTheSameBytes) {
    testsupport::TempDir work;
    const std::string recipes = "'" + (kFixtures / "first.recipe").string() + "' '" + (kFixtures / "second.recipe").string() + "'";
    for (const char* name : {"a.m3bin", "b.m3bin"})
        ASSERT_TRUE(testsupport::run(m3level("'" + (work.path() / name).string() + "' " + recipes, work.path() / "err")));
    const std::string made = testsupport::readFile(work.path() / "a.m3bin");
    // 48 bytes once and 105856 for each of the two recipes: 211760 in all.
    EXPECT_EQ(made.size(), 48u + 2 * 105856u);
    EXPECT_EQ(made, testsupport::readFile(work.path() / "b.m3bin"));
    // A change to the tool's output or to either recipe needs two.m3bin made again, or this
    // comparison fails.
    EXPECT_EQ(made, testsupport::readFile(kFixtures / "two.m3bin"));
}

TEST(M3LevelTool, aBadLineIsNamedAndNothingIsWritten) {
    struct Case {
        const char* recipe;
        const char* error;
    };
    // The number after the file name is the line at fault, with comment lines counted. In a
    // spawner line the second number is the column: on a board of two columns 1 is the last, so 2
    // is refused. Sides end at 3, so 4 is refused for a spawner and for drop.
    const Case cases[] = {
        {"size 2 1\nrow . 30\n", "bad.recipe:2: bad cell '30'"},
        {"size 2 1\nrow . X\n", "bad.recipe:2: bad cell 'X'"},
        {"# no size yet\nrow . .\n", "bad.recipe:2: the recipe starts with size"},
        {"size 21 1\n", "bad.recipe:1: columns must be"},
        {"size 2 2\nrow . .\n", "2: 1 rows given, the board has 2"},
        {"size 2 1\nrow . .\nspawner 0 2 2 chances 1\n", "bad.recipe:3: column must be"},
        {"size 2 1\nrow . .\nspawner 0 1 4 chances 1\n", "bad.recipe:3: sides are digits"},
        {"size 2 1\nrow . .\nspawner 0 1 2 sequence 0 30\n", "bad.recipe:3: a sequence slot"},
        {"size 2 1\nrow . .\nspawner 0 1 2 chances 1 -1\n", "bad.recipe:3: a chance is"},
        {"size 2 1\nrow . .\nfigure 0 1 red\n", "bad.recipe:3: a tint is"},
        {"size 2 1\nrow . .\ndrop 4\n", "bad.recipe:3: drop side must be"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so an output file found below can only come from this run.
        testsupport::TempDir work;
        testsupport::writeFile(work.path() / "bad.recipe", c.recipe);
        const std::filesystem::path out = work.path() / "out.m3bin";
        EXPECT_FALSE(testsupport::run(m3level("'" + out.string() + "' '" + (work.path() / "bad.recipe").string() + "'",
                                              work.path() / "err")))
            << c.recipe;
        EXPECT_NE(testsupport::readFile(work.path() / "err").find(c.error), std::string::npos)
            << c.recipe << "\n" << testsupport::readFile(work.path() / "err");
        EXPECT_FALSE(std::filesystem::exists(out)) << c.recipe;
    }
}
