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

TEST_P(DemoReplay, Passes) {
    testsupport::IsolatedHome home;
    ReplayScript script;
    std::string error;
    ASSERT_TRUE(script.parse(testsupport::readFile(replayFolder() / (GetParam() + ".replay")), error)) << error;
    testsupport::CurrentFolder inReplays(replayFolder());
    ReplayResult result = runReplay(script, testsupport::sourceDir().string());
    EXPECT_TRUE(result.passed());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    if (!result.passed())
        std::fprintf(stderr, "%s\n", result.log.c_str());
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoReplay, ::testing::ValuesIn(replayNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
