#include "ReplayDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path replayFolder() {
    return testsupport::sourceDir() / "tests/App/replays";
}

std::vector<std::string> replayNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(replayFolder(), error))
        if (entry.path().extension() == ".replay")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each replay plays the demo game from the repository, with its own empty home folder;
// reference pictures are named from the replays' folder.
class DemoReplay : public ::testing::TestWithParam<std::string> {};

// The replay of that name with its own empty home folder; seed 0 keeps the script's.
ReplayResult playDemo(const std::string& name, uint32_t seed = 0) {
    testsupport::IsolatedHome home;
    ReplayScript script;
    std::string error;
    if (!script.parse(testsupport::readFile(replayFolder() / (name + ".replay")), error)) {
        ADD_FAILURE() << error;
        return {};
    }
    if (seed != 0)
        script.seed = seed;
    testsupport::CurrentFolder inReplays(replayFolder());
    return runReplay(script, testsupport::sourceDir().string());
}

TEST_P(DemoReplay, Passes) {
    ReplayResult result = playDemo(GetParam());
    EXPECT_TRUE(result.passed());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    if (!result.passed())
        std::fprintf(stderr, "%s\n", result.log.c_str());
}

// The arcade replay's "demo:" lines with their frames.
std::vector<ReplayResult::Line> playArcade(uint32_t seed) {
    const ReplayResult result = playDemo("match3", seed);
    EXPECT_TRUE(result.passed()) << "seed " << seed;
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << "seed " << seed << ": " << failure;
    std::vector<ReplayResult::Line> demo;
    for (const ReplayResult::Line& line : result.lines)
        if (line.text.rfind("demo:", 0) == 0)
            demo.push_back(line);
    return demo;
}

// The bot's game is the seed's: the same lines at the same frames again, and another seed
// plays another game that is won too.
TEST(DemoArcade, OneSeedPlaysOneGame) {
    const std::vector<ReplayResult::Line> first = playArcade(1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(playArcade(1), first);
    EXPECT_NE(playArcade(2), first);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoReplay, ::testing::ValuesIn(replayNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
