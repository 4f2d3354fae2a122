#include "ReplayDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The small games of the author's guide ship with the replay that plays each through; the
// guide tells authors to run them, so they must pass as shipped.
struct GuideGameCase {
    const char* name;
    const char* folder; // under tests/Game/Tutorial, with <name>.replay inside
};

class GuideGame : public ::testing::TestWithParam<GuideGameCase> {};

TEST_P(GuideGame, ItsReplayPasses) {
    const std::filesystem::path folder = testsupport::sourceDir() / "tests/Game/Tutorial" / GetParam().folder;
    testsupport::IsolatedHome home;
    ReplayScript script;
    std::string error;
    ASSERT_TRUE(script.parse(testsupport::readFile(folder / (std::string(GetParam().name) + ".replay")), error))
        << error;
    // As the guide says to run it: from inside the game folder.
    testsupport::CurrentFolder inside(folder);
    const ReplayResult result = runReplay(script, folder.string());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    if (!result.passed())
        std::fprintf(stderr, "%s\n", result.log.c_str());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Guide, GuideGame,
                         ::testing::Values(GuideGameCase{"tutorial", "game"}, GuideGameCase{"house", "house"},
                                           GuideGameCase{"lighthouse", "lighthouse"}),
                         [](const ::testing::TestParamInfo<GuideGameCase>& info) { return std::string(info.param.name); });
