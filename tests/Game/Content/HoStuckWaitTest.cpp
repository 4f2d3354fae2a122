// A wait that nothing can end holds nothing. An after_animate on an element whose animation does
// not run and whose time passes no loop boundary (no length, an inactive element, a countdown
// run that has ended) is told once at its line and let go, so a departure asked after it is
// made; one on a run under way, or on a run the same block starts after it, still holds the
// departure to the run's end, and tells nothing. A complete, enable or disable of a task its
// scene does not declare changes nothing, so no task is left completed for ever, unsettled,
// keeping every tick busy; the same commands on a declared task work as before.
#include "FinishRows.h"
#include "PendingGameFixture.h"
#include "support/TestNames.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The after_fx block's second, the fades out and in, and some room.
constexpr int kStuckTimer = 100;
constexpr int kStuckWay = 150;
constexpr int kStuckGiveUp = 800;

// The ticks until the player is in the garden; -1 when not within kStuckGiveUp.
int ticksToGarden(PendingGame& game) {
    for (int tick = 1; tick <= kStuckGiveUp; ++tick) {
        game.tick(1);
        if (game.set().scenes().mainScene() == game.scene("garden"))
            return tick;
    }
    return -1;
}

struct StuckRow {
    const char* what;
    const char* hall;  // the hall's script beside "stuck"
    const char* waits; // what "stuck" does before its timer goes to the garden
    int minTicks;      // from the call to the arrival
    int maxTicks;
    int told;          // lines telling a wait let go
    int ran;           // ##ran at the arrival: the wait's block ran
    int taskState;     // the hall's task ht at the arrival; -1: not looked at
};

const StuckRow kStuckRows[] = {
    {"after_animate on an element with no animation", "", "after_animate $fan {\n  add ##ran 1\n }\n", kStuckTimer,
     kStuckTimer + kStuckWay, 1, 0, -1},
    {"control: after_animate_fx on the same element", "", "after_animate_fx $fan {\n  add ##ran 1\n }\n", kStuckTimer,
     kStuckTimer + kStuckWay, 0, 0, -1},
    {"after_animate on an element made inactive in its run", "",
     "animate_fx $fan 0 2 1 {\n }\n set $fan.active 0\n after_animate $fan {\n  add ##ran 1\n }\n", kStuckTimer,
     kStuckTimer + kStuckWay, 1, 0, -1},
    {"after_animate once a counted-down run has ended", "",
     "animate_fx $fan 0 0.2 1 {\n }\n after_fx 0.5 {\n  after_animate $fan {\n   add ##ran 1\n  }\n }\n", kStuckTimer,
     kStuckTimer + kStuckWay, 1, 0, -1},
    {"control: after_animate on a 2 s run holds the departure to its end", "",
     "animate_fx $fan 0 2 1 {\n }\n after_animate $fan {\n  add ##ran 1\n }\n", 200, 200 + kStuckWay, 0, 1, -1},
    {"control: after_animate then the run started in the same block", "",
     "after_animate $fan {\n  add ##ran 1\n }\n animate_fx $fan 0 2 1 {\n }\n", 200, 200 + kStuckWay, 0, 1, -1},
    {"complete of a task the hall does not declare", "", "complete @hall:ht $fan\n", kStuckTimer, kStuckTimer + kStuckWay, 0, 0,
     kTaskFresh},
    {"control: complete of the task declared", "task ht $fan {\n}\n", "complete @hall:ht $fan\n", kStuckTimer,
     kStuckTimer + kStuckWay, 0, 0, kTaskSettled},
    {"enable of a task the hall does not declare", "", "enable @hall:ht\n", kStuckTimer, kStuckTimer + kStuckWay, 0, 0, kTaskFresh},
    {"control: enable of the task declared", "task ht $fan {\n}\n", "enable @hall:ht\n", kStuckTimer, kStuckTimer + kStuckWay, 0, 0,
     kTaskEnabled},
    {"disable of a task the hall does not declare", "", "disable @hall:ht\n", kStuckTimer, kStuckTimer + kStuckWay, 0, 0,
     kTaskFresh},
    {"control: disable of the task declared", "task ht $fan {\n init {\n  enable\n }\n}\n", "disable @hall:ht\n",
     kStuckTimer, kStuckTimer + kStuckWay, 0, 0, kTaskDisabled},
};

class StuckWait : public ::testing::TestWithParam<StuckRow> {};

TEST_P(StuckWait, TheDepartureIsMadeAndAWaitNothingEndsIsToldOnce) {
    const StuckRow& row = GetParam();
    const std::string hall = std::string(row.hall) + "fun stuck {\n " + row.waits +
                             " after_fx 1 {\n  print hall leaves\n  goto garden\n }\n}\n";
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(""));
    KLog::clear();
    game.call("hall", "stuck");
    const int arrivedAt = ticksToGarden(game);
    const std::string log = KLog::contents();
    ASSERT_GE(arrivedAt, 0) << "no arrival in the garden\n" << log;
    EXPECT_GE(arrivedAt, row.minTicks);
    EXPECT_LE(arrivedAt, row.maxTicks);
    EXPECT_EQ(finishrows::logCount("waits for an animation that is not running"), row.told) << log;
    if (row.told) {
        EXPECT_NE(log.find("hall.script, line "), std::string::npos) << "told at its line\n" << log;
    }
    EXPECT_EQ(game.number("##ran"), float(row.ran));
    if (row.taskState >= 0) {
        EXPECT_EQ(game.scene("hall")->scriptContext()->findOrCreateTask("ht")->state, row.taskState);
    }
}

// A save keeps a task's state by its name, so a game saved while a complete of an undeclared
// task still took effect reads that task back completed: nothing walks it, so it holds no tick.
// The control reads back the declared task, which settles.
TEST(StuckWaitLoaded, ACompletedTaskNoScriptDeclaresHoldsNoDeparture) {
    for (const bool declared : {false, true}) {
        SCOPED_TRACE(declared ? "control: the task declared" : "the task not declared");
        const std::string hall = std::string(declared ? "task ht $fan {\n}\n" : "") +
                                 "fun stuck {\n after_fx 1 {\n  goto garden\n }\n}\n";
        PendingScripts scripts;
        scripts.hall = hall.c_str();
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(""));
        // What a save's task record sets: the state as it was written.
        game.scene("hall")->scriptContext()->findOrCreateTask("ht")->state = kTaskCompleted;
        game.call("hall", "stuck");
        const int arrivedAt = ticksToGarden(game);
        EXPECT_GE(arrivedAt, kStuckTimer);
        EXPECT_LE(arrivedAt, kStuckTimer + kStuckWay);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StuckWait, ::testing::ValuesIn(kStuckRows),
                         [](const ::testing::TestParamInfo<StuckRow>& info) { return testNameOfRow(info.param.what); });

} // namespace
