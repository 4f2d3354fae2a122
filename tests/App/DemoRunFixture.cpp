#include "DemoRunFixture.h"

#include "ReplayDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>

void expectDemoRunPasses(const std::string& text) {
    testsupport::IsolatedHome home;
    ReplayScript script;
    std::string error;
    ASSERT_TRUE(script.parse(text, error)) << error;
    testsupport::CurrentFolder inReplays(testsupport::sourceDir() / "tests/App/replays");
    const ReplayResult result = runReplay(script, testsupport::sourceDir().string());
    EXPECT_TRUE(result.passed());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    if (!result.passed())
        std::fprintf(stderr, "%s\n", result.log.c_str());
}
