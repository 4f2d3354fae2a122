/*
 * Runs a replay script against the demo game and turns its outcome into test failures. One entry
 * point makes an isolated home for a single run; the other uses the home its caller has set up, so
 * that consecutive runs can share saves.
 */
#include "DemoRunFixture.h"

#include "ReplayDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>

void expectDemoRunPasses(const std::string& text) {
    testsupport::IsolatedHome home;
    expectDemoRunPassesAtHome(text);
}

void expectDemoRunPassesAtHome(const std::string& text) {
    ReplayScript script;
    std::string error;
    // A failed ASSERT leaves only this function: nothing is run, but the calling test goes on.
    ASSERT_TRUE(script.parse(text, error)) << error;
    testsupport::CurrentFolder inReplays(testsupport::sourceDir() / "tests/App/replays");
    const ReplayResult result = runReplay(script, testsupport::sourceDir().string());
    EXPECT_TRUE(result.passed());
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
    if (!result.passed())
        std::fprintf(stderr, "%s\n", result.log.c_str());
}

// Returns only the opening steps, up to the intro; callers append their own after the final await.
std::string adaPlaysTheIntro(bool xml) {
    return std::string("frame 20\n"
                       "never Error\n"
                       "never ERROR\n") +
           (xml ? "config serialization.xml 1\n" : "") +
           "at 2050 press\n"
           "at 2100 release\n"
           "at 5150 log demo: menu\n"
           "at 5200 move 512 292\n"
           "at 5260 press\n"
           "at 5280 release\n"
           "at 5300 text Ada\n"
           "at 5400 move 196 292\n"
           "at 5460 press\n"
           "at 5500 release\n"
           "at 5700 move 512 420\n"
           "at 5760 press\n"
           "at 5800 release\n"
           "await demo: intro 10000\n";
}
