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

ReplayScript readReplay(const std::string& name) {
    ReplayScript script;
    std::string error;
    if (!script.parse(testsupport::readFile(replayFolder() / (name + ".replay")), error))
        ADD_FAILURE() << name << ": " << error;
    return script;
}

// The replay of that name with its own empty home folder; seed 0 keeps the script's. Another
// seed deals other boards, so the reference pictures, taken with the script's, are not compared.
ReplayResult playDemo(const std::string& name, uint32_t seed = 0) {
    testsupport::IsolatedHome home;
    ReplayScript script = readReplay(name);
    if (seed != 0 && seed != script.seed) {
        script.seed = seed;
        std::erase_if(script.actions, [](const ReplayAction& a) { return a.kind == ReplayAction::Kind::Match; });
    }
    testsupport::CurrentFolder inReplays(replayFolder());
    return runReplay(script, testsupport::sourceDir().string());
}

void expectPassed(const ReplayResult& result, const std::string& what) {
    EXPECT_TRUE(result.passed()) << what;
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << what << ": " << failure;
    if (!result.passed())
        std::fprintf(stderr, "%s\n", result.log.c_str());
}

TEST_P(DemoReplay, Passes) {
    expectPassed(playDemo(GetParam()), GetParam());
}

// The replays in which a bot plays.
std::vector<std::string> botReplayNames() {
    std::vector<std::string> names;
    for (const std::string& name : replayNames()) {
        const ReplayScript script = readReplay(name);
        if (std::any_of(script.actions.begin(), script.actions.end(),
                        [](const ReplayAction& a) { return a.kind == ReplayAction::Kind::Bot; }))
            names.push_back(name + "_seeds");
    }
    return names;
}

// The run's "demo:" lines with their frames.
std::vector<ReplayResult::Line> demoLines(const ReplayResult& result) {
    std::vector<ReplayResult::Line> demo;
    for (const ReplayResult::Line& line : result.lines)
        if (line.text.rfind("demo:", 0) == 0)
            demo.push_back(line);
    return demo;
}

class DemoSeeds : public ::testing::TestWithParam<std::string> {};

// A bot's game is the seed's: seed 1 prints the same lines at the same frames twice, and the
// other seeds play other games that are won too (the script's own seed plays in Passes).
TEST_P(DemoSeeds, WinWithEverySeedAndRepeat) {
    const std::string name = GetParam().substr(0, GetParam().size() - std::string("_seeds").size());
    const ReplayResult first = playDemo(name, 1);
    expectPassed(first, name + " seed 1");
    const ReplayResult again = playDemo(name, 1);
    ASSERT_FALSE(demoLines(first).empty());
    EXPECT_EQ(demoLines(again), demoLines(first)) << name;
    for (uint32_t seed : {2u, 3u}) {
        if (seed == readReplay(name).seed)
            continue;
        const ReplayResult other = playDemo(name, seed);
        expectPassed(other, name + " seed " + std::to_string(seed));
        EXPECT_NE(demoLines(other), demoLines(first)) << name << " seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoReplay, ::testing::ValuesIn(replayNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Demo, DemoSeeds, ::testing::ValuesIn(botReplayNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
