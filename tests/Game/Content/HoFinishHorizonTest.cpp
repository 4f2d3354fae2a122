// A finish of what waits (a save in either form, a close-up's close, a place left) runs the
// pending blocks in game time, in the order they come in play, up to a horizon of 10 s ahead of
// the game's time: a timer loses at most the horizon and never ends early, a sequence that fits
// ends, a clock is never more than the horizon ahead (a second finish a while after the first
// moves it by that while), execute_immediately inside a save shares its bound, and what a finish
// leaves of a clock written with after_fx never holds the save after a task.
#include "FinishRows.h"
#include "PendingGameFixture.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr float kHorizonSeconds = 10;

// A countdown from ##time a second a round; at 0 it sets ##lost.
const char* const kCountdown = "fun countdown {\n after_fx 1 {\n  add ##time -1\n  if ##time <= 0 {\n   set ##lost 1\n"
                               "  } else {\n   call countdown\n  }\n }\n}\n";
// A clock that counts ##ticks a second a round.
const char* const kClock = "fun clock {\n after_fx 1 {\n  add ##ticks 1\n  call clock\n }\n}\n";
// --- Timers: a countdown started, then a finish some seconds in. ---------------------------

enum class TimerFinish { TaskSave, WindowClose, SaveInTheClick, CloseUpClosed, PlaceLeft };

// A close's or a departure's finish saves nothing.
bool timerSaves(TimerFinish finish) {
    return finish != TimerFinish::CloseUpClosed && finish != TimerFinish::PlaceLeft;
}

struct TimerRow {
    const char* what;
    TimerFinish finish;
    int seconds; // the countdown's length: a control fits within the horizon
    int ticksIn; // play before the finish
};

const TimerRow kTimerRows[] = {
    {"a 60 s countdown and the save after a task 3 s in", TimerFinish::TaskSave, 60, 300},
    {"control: a 5 s countdown and the save after a task", TimerFinish::TaskSave, 5, 300},
    {"a 60 s countdown and the window closed 2.5 s in", TimerFinish::WindowClose, 60, 250},
    {"control: a 5 s countdown and the window closed", TimerFinish::WindowClose, 5, 250},
    {"a 60 s countdown and save_profile in the click that starts it", TimerFinish::SaveInTheClick, 60, 0},
    {"control: a 5 s countdown and save_profile in its click", TimerFinish::SaveInTheClick, 5, 0},
    {"a 30 s puzzle in a close-up closed 2 s in", TimerFinish::CloseUpClosed, 30, 200},
    {"control: a 5 s puzzle in a close-up closed", TimerFinish::CloseUpClosed, 5, 200},
    {"a 30 s fuse in a place left 2 s in", TimerFinish::PlaceLeft, 30, 200},
    {"control: a 5 s fuse in a place left", TimerFinish::PlaceLeft, 5, 200},
};

class FinishTimer : public ::testing::TestWithParam<finishrows::FormCase<TimerRow>> {};

// A timer longer than the horizon is never lost at the finish, and after Continue it has at
// least its length minus the time played minus the horizon; a control within the horizon ends.
TEST_P(FinishTimer, LosesAtMostTheHorizon) {
    const TimerRow& row = *GetParam().row;
    const std::string start = "fun go {\n set ##time " + std::to_string(row.seconds) + "\n call countdown\n" +
                              (row.finish == TimerFinish::SaveInTheClick ? " call &&save_profile\n" : "") + "}\n";
    const std::string timer = kCountdown + start;
    const std::string hall =
        timer + finishrows::kHallTask + "fun shut {\n close hall_zz_a\n}\nfun leave {\n goto garden\n}\n";
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    const bool closeUp = row.finish == TimerFinish::CloseUpClosed;
    if (closeUp)
        scripts.a = timer.c_str();
    PendingGame game(scripts, GetParam().xml, row.finish == TimerFinish::TaskSave);
    ASSERT_TRUE(game.start(closeUp ? "a" : ""));
    const int saves = game.set().saveGames().profileSaveCount();
    game.call(closeUp ? "hall_zz_a" : "hall", "go");
    game.tick(row.ticksIn);
    const bool saved = timerSaves(row.finish);
    switch (row.finish) {
    case TimerFinish::TaskSave:
        game.call("hall", "done");
        game.tick(10);
        EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1) << "the save after the task";
        break;
    case TimerFinish::WindowClose:
        game.closeWindow();
        break;
    case TimerFinish::SaveInTheClick:
        break;
    case TimerFinish::CloseUpClosed:
        game.call("hall", "shut");
        game.tick(20);
        break;
    case TimerFinish::PlaceLeft:
        game.call("hall", "leave");
        settleContent(game.set());
        break;
    }
    const bool lost = row.seconds <= kHorizonSeconds;
    EXPECT_EQ(game.number("##lost"), lost ? 1 : 0) << "at the finish";
    if (!saved)
        return;
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##lost"), lost ? 1 : 0) << "after Continue";
    if (!lost) {
        EXPECT_GE(game.number("##time"), row.seconds - row.ticksIn / 100.0f - 1 - kHorizonSeconds);
        EXPECT_LT(game.number("##time"), row.seconds - row.ticksIn / 100.0f) << "the save ran it ahead";
    }
}

// Both forms where a save is made.
INSTANTIATE_TEST_SUITE_P(
    Rows, FinishTimer,
    ::testing::ValuesIn(finishrows::formCases(kTimerRows, [](const TimerRow& row) { return timerSaves(row.finish); })),
    finishrows::formCaseName<TimerRow>);

// --- Sequences: what fits the horizon ends, and a save holds the state play reaches. --------

struct SequenceRow {
    const char* what;
    const char* hall; // "go" starts it; a save then holds ##door and ##arrived
    bool windowClose; // the window closes 0.2 s in; otherwise "go" saves at once
    float door;
    float arrived;
};

const SequenceRow kSequenceRows[] = {
    {"a slide of 150 steps of 0.05 s",
     "fun slide {\n after 0.05 {\n  add ##step 1\n  if ##step < 150 {\n   call slide\n  } else {\n"
     "   set ##arrived 1\n  }\n }\n}\nfun go {\n call slide\n}\n",
     true, 0, 1},
    {"control: a slide of 90 steps",
     "fun slide {\n after 0.05 {\n  add ##step 1\n  if ##step < 90 {\n   call slide\n  } else {\n"
     "   set ##arrived 1\n  }\n }\n}\nfun go {\n call slide\n}\n",
     true, 0, 1},
    // Blocks of 3, 1 and 2 s; the 1 s one schedules 0.5 s and 1.5 s, the 2 s one shuts the door:
    // in play the door opens at 2.5 s, after it was shut.
    {"blocks made by a run come in their time",
     "fun go {\n after 3 {\n  set ##arrived 1\n }\n after 1 {\n  after 0.5 {\n   set ##half 1\n  }\n"
     "  after 1.5 {\n   set ##door 1\n  }\n }\n after 2 {\n  set ##door 0\n }\n call &&save_profile\n}\n",
     false, 1, 1},
    {"control: the door opens at 1.5 s, before it is shut",
     "fun go {\n after 3 {\n  set ##arrived 1\n }\n after 1 {\n  after 0.5 {\n   set ##door 1\n  }\n"
     "  after 1.5 {\n   set ##half 1\n  }\n }\n after 2 {\n  set ##door 0\n }\n call &&save_profile\n}\n",
     false, 0, 1},
};

class FinishSequence : public ::testing::TestWithParam<finishrows::FormCase<SequenceRow>> {};

TEST_P(FinishSequence, IsSavedAsPlayEndsIt) {
    const SequenceRow& row = *GetParam().row;
    PendingScripts scripts;
    scripts.hall = row.hall;
    PendingGame game(scripts, GetParam().xml);
    ASSERT_TRUE(game.start(""));
    game.call("hall", "go");
    if (row.windowClose) {
        game.tick(20);
        game.closeWindow();
    }
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##door"), row.door);
    EXPECT_EQ(game.number("##arrived"), row.arrived);
}

INSTANTIATE_TEST_SUITE_P(Rows, FinishSequence,
                         ::testing::ValuesIn(finishrows::formCases(kSequenceRows,
                                                                   [](const SequenceRow&) { return true; })),
                         finishrows::formCaseName<SequenceRow>);

// --- Clocks: a finish moves a clock once, by at most the horizon. ----------------------------

class FinishClock : public ::testing::TestWithParam<bool> {};

// The hud's clock at a save moves 10 rounds; a second save 2 s later moves it by those 2 s; it
// then waits for the game's time to catch up and counts in time. Continue has what was saved.
TEST_P(FinishClock, AHudClockAtASaveMovesByTheHorizonThenCountsInTime) {
    for (bool saves : {true, false}) {
        SCOPED_TRACE(saves ? "a save" : "control: no save");
        static std::string hud;
        hud = std::string(kClock) + "init {\n call clock\n}\n";
        PendingScripts scripts;
        scripts.hud = hud.c_str();
        scripts.hall = "fun save {\n call &&save_profile\n}\n";
        PendingGame game(scripts, GetParam());
        ASSERT_TRUE(game.start(""));
        game.tick(300);
        const float before = game.number("##ticks");
        if (saves) {
            game.call("hall", "save");
            EXPECT_EQ(game.number("##ticks"), before + 10);
            game.tick(200);
            game.call("hall", "save");
            EXPECT_EQ(game.number("##ticks"), before + 12) << "a second save 2 s later";
            game.tick(800);
            EXPECT_EQ(game.number("##ticks"), before + 12) << "it waits for the game's time";
            game.tick(1000);
            EXPECT_NEAR(game.number("##ticks"), before + 20, 1) << "then counts in time";
            ASSERT_TRUE(game.continueGame());
            EXPECT_EQ(game.number("##ticks"), before + 12) << "the save holds the second save's count";
        } else {
            game.tick(2000);
            EXPECT_NEAR(game.number("##ticks"), before + 20, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FinishClock, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "xml" : "binary"); });

// A clock started in "on enter": the walk out moves it once (the departure runs it up to the
// horizon, the arrival's save, which the place left decides, none of it), and after the walk
// back it runs once.
TEST(FinishClockWalk, AWalkOutAndBackMovesAPlacesClockOnceAndItRunsOnce) {
    for (bool walks : {true, false}) {
        SCOPED_TRACE(walks ? "a walk out and back" : "control: no walk");
        static std::string hall;
        hall = std::string(kClock) + "on enter {\n call clock\n}\n";
        PendingScripts scripts;
        scripts.hall = hall.c_str();
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(""));
        game.tick(300);
        if (walks) {
            const float before = game.number("##ticks");
            game.goTo("garden");
            EXPECT_GE(game.number("##ticks"), before + 9);
            EXPECT_LE(game.number("##ticks"), before + 12) << "moved once";
            game.tick(300);
            game.goTo("hall");
        }
        const float back = game.number("##ticks");
        game.tick(1000);
        EXPECT_NEAR(game.number("##ticks"), back + 10, 1) << "one clock runs";
    }
}

// The hud goes on ticking in every place, and the save on arrival finishes it as every save does:
// its after_fx clock (##ticks) comes up to the horizon ahead at each arrival, stands still until
// the game's time catches up and then counts in time, never further ahead after a second change
// of place. Its count of ticks in "on !!always" (##seconds), which no save runs, keeps the game's
// time throughout: the way game.md gives for a clock that must.
class HudClockWalk : public ::testing::TestWithParam<bool> {};

TEST_P(HudClockWalk, MovesByTheHorizonOnArrivalWhileATickCountKeepsTheGamesTime) {
    for (bool walks : {true, false}) {
        SCOPED_TRACE(walks ? "two changes of place" : "control: no change of place");
        static std::string hud;
        hud = std::string(kClock) +
              "on !!always {\n add #frames 1\n if #frames >= 100 {\n  set #frames 0\n  add ##seconds 1\n }\n}\n"
              "init {\n call clock\n}\n";
        PendingScripts scripts;
        scripts.hud = hud.c_str();
        PendingGame game(scripts, GetParam());
        ASSERT_TRUE(game.start(""));
        const float startSeconds = game.number("##seconds");
        int now = 0;
        auto tickTo = [&](int at) {
            game.tick(at - now);
            now = at;
        };
        // Ahead of the game's time by: the clock less the tick count.
        auto ahead = [&] { return game.number("##ticks") - game.number("##seconds"); };
        auto changePlace = [&](const char* place) {
            game.set().transition().gotoScene(game.scene(place), nullptr);
            for (; now < 2000 && (game.set().scenes().mainScene() != game.scene(place) ||
                                  game.set().transitionState != kTransitionNone);
                 ++now)
                game.tick(1);
            EXPECT_GE(ahead(), walks ? kHorizonSeconds - 1 : -1) << "on arrival, at " << now;
            EXPECT_LE(ahead(), walks ? kHorizonSeconds + 1 : 1) << "on arrival, at " << now;
        };
        tickTo(360);
        if (walks)
            changePlace("garden");
        const float arrived = game.number("##ticks");
        tickTo(800);
        if (walks) {
            EXPECT_EQ(game.number("##ticks"), arrived) << "it waits for the game's time";
        }
        tickTo(1300);
        if (walks)
            changePlace("hall");
        tickTo(2800);
        EXPECT_GE(ahead(), -1) << "in time again";
        EXPECT_LE(ahead(), 1) << "in time again";
        EXPECT_NEAR(game.number("##seconds") - startSeconds, now / 100.0f, 1) << "the tick count keeps the game's time";
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, HudClockWalk, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "xml" : "binary"); });

// Why the save on arrival finishes the hud: the second step of a sequence of the hud, made by the
// first as the departure runs it, is in that save when due within the horizon, as in any other
// save; one due later is not.
TEST_P(HudClockWalk, TheSaveOnArrivalHoldsWhatTheHudRunsWithinTheHorizon) {
    for (const char* delay : {"2", "12"}) {
        const bool within = std::string(delay) == "2";
        SCOPED_TRACE(within ? "the door's step due in 2 s" : "control: due in 12 s");
        static std::string hud;
        hud = std::string("fun open_door {\n after_fx 3 {\n  after_fx ") + delay + " {\n   set ##door 1\n  }\n }\n}\n";
        PendingScripts scripts;
        scripts.hud = hud.c_str();
        PendingGame game(scripts, GetParam());
        ASSERT_TRUE(game.start(""));
        game.call("hud", "open_door");
        game.tick(50);
        const int saves = game.set().saveGames().profileSaveCount();
        game.goTo("garden");
        EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1) << "the save on arrival";
        ASSERT_TRUE(game.continueGame());
        EXPECT_EQ(game.number("##door"), within ? 1 : 0);
    }
}

// A 15 s block started 1 s before a close-up closes or a place is left: a close-up's close runs
// its elements' fade blocks at once, whatever their time, while a place left drops them; a
// delayed block due beyond the horizon goes at both.
struct StopTickingRow {
    const char* what;
    bool closeUp; // else the hall is left for the garden
    bool fade;    // else an after_fx block
    float ran;
};

const StopTickingRow kStopTickingRows[] = {
    {"a fade's block in a close-up closed", true, true, 1},
    {"control: an after_fx block in a close-up closed", true, false, 0},
    {"a fade's block in a place left", false, true, 0},
};

TEST(FinishStopTicking, AClosedCloseUpRunsItsFadesBlocksAPlaceLeftDropsThem) {
    for (const StopTickingRow& row : kStopTickingRows) {
        SCOPED_TRACE(row.what);
        const std::string block =
            std::string(row.fade ? (row.closeUp ? "fadeout_fx $button 15" : "fadeout_fx $fan 15") : "after_fx 15") +
            " {\n  add ##ran 1\n }\n";
        static std::string script;
        script = "fun go {\n " + block + "}\nfun shut {\n close hall_zz_a\n}\n";
        PendingScripts scripts;
        (row.closeUp ? scripts.a : scripts.hall) = script.c_str();
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(row.closeUp ? "a" : ""));
        game.call(row.closeUp ? "hall_zz_a" : "hall", "go");
        game.tick(100);
        if (row.closeUp)
            game.call("hall_zz_a", "shut");
        else
            game.goTo("garden");
        game.tick(100);
        EXPECT_EQ(game.number("##ran"), row.ran) << "at the close or the departure";
        game.tick(1500);
        EXPECT_EQ(game.number("##ran"), row.ran) << "and never later";
    }
}

// execute_immediately of a clock inside a save's block shares the save's horizon; on its own it
// runs its 100 rounds.
TEST(FinishImmediately, InsideASaveItSharesTheSavesHorizon) {
    for (bool inSave : {true, false}) {
        SCOPED_TRACE(inSave ? "inside a save" : "control: on its own");
        static std::string hall;
        hall = std::string(kClock) +
               "fun go {\n after 0.1 {\n  execute_immediately {\n   call clock\n  }\n }\n call &&save_profile\n}\n"
               "fun alone {\n execute_immediately {\n  call clock\n }\n}\n";
        PendingScripts scripts;
        scripts.hall = hall.c_str();
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(""));
        game.call("hall", inSave ? "go" : "alone");
        // Rounds due 1.1 ... 9.1 s after the save began; on its own, its 100 rounds.
        EXPECT_EQ(game.number("##ticks"), inSave ? 9 : 100);
    }
}

// 150 clocks in a place: the save runs each up to the horizon and says so in one line. Clocks of
// a tick a round run into the last guard, told once too.
TEST(FinishClockCount, ASaveTellsTheClocksItLeftInOneLine) {
    struct Row {
        const char* what;
        int clocks;
        const char* round;
        const char* told;
        int guardLines;
    };
    const Row rows[] = {
        {"150 clocks", 150, "1", "150 chain(s) left for later", 0},
        {"control: one clock", 1, "1", "1 chain(s) left for later", 0},
        {"150 clocks of a tick a round", 150, "0.01", "150 chain(s) left for later", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        static std::string hall;
        hall = std::string("fun clock {\n after_fx ") + row.round + " {\n  add ##ticks 1\n  call clock\n }\n}\n" +
               "fun go {\n for %i 1 " + std::to_string(row.clocks) + " {\n  call clock\n }\n call &&save_profile\n}\n";
        PendingScripts scripts;
        scripts.hall = hall.c_str();
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(""));
        KLog::clear();
        game.call("hall", "go");
        EXPECT_EQ(finishrows::logCount("Pending blocks: "), 1) << KLog::contents();
        EXPECT_EQ(finishrows::logCount(row.told), 1) << KLog::contents();
        EXPECT_EQ(finishrows::logCount("Pending blocks keep coming"), row.guardLines) << KLog::contents();
    }
}

// --- Endless chains: a save or execute_immediately ends at once, told in one line each. ------

// start, then link_1 ... link_120 and link_1 again, each a statement of its own.
const std::string kRing = [] {
    std::string text = "fun start {\n call link_1\n}\n";
    for (int i = 1; i <= 120; ++i)
        text += "fun link_" + std::to_string(i) + " {\n after 0 {\n  add ##runs 1\n  call link_" +
                std::to_string(i % 120 + 1) + "\n }\n}\n";
    return text;
}();

struct EndlessRow {
    const char* what;
    const char* chain; // "start" begins it
    int guardLines;    // the 10,000-run line: a save's horizon bounds a chain of a tick a round
    int immediateGuardLines;
};

const EndlessRow kEndlessRows[] = {
    {"a block that schedules itself at once", "fun start {\n after 0 {\n  add ##runs 1\n  call start\n }\n}\n", 0, 0},
    {"two blocks that call each other",
     "fun start {\n after 0 {\n  add ##runs 1\n  call other\n }\n}\nfun other {\n after 0 {\n  call start\n }\n}\n", 0,
     0},
    {"a fork", "fun start {\n after 0 {\n  add ##runs 1\n  call start\n  call start\n }\n}\n", 1, 1},
    // 120 statements, each scheduling the next: execute_immediately's rounds make it a chain
    // 10,000 links deep.
    {"a ring of 120 blocks", kRing.c_str(), 0, 1},
};

class FinishEndless : public ::testing::TestWithParam<EndlessRow> {};

TEST_P(FinishEndless, EndsAtOnceAndTheGameGoesOn) {
    for (bool immediately : {false, true}) {
        SCOPED_TRACE(immediately ? "execute_immediately" : "a save");
        static std::string hall;
        hall = std::string(GetParam().chain) + "fun go {\n call start\n call &&save_profile\n}\n" +
               "fun alone {\n execute_immediately {\n  call start\n }\n}\n";
        PendingScripts scripts;
        scripts.hall = hall.c_str();
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(""));
        const int saves = game.set().saveGames().profileSaveCount();
        KLog::clear();
        game.call("hall", immediately ? "alone" : "go");
        EXPECT_EQ(game.set().saveGames().profileSaveCount(), immediately ? saves : saves + 1);
        EXPECT_GT(game.number("##runs"), 0);
        EXPECT_EQ(finishrows::logCount("Pending blocks: "), 1) << KLog::contents();
        EXPECT_EQ(finishrows::logCount("Pending blocks keep coming"),
                  immediately ? GetParam().immediateGuardLines : GetParam().guardLines)
            << KLog::contents();
        EXPECT_EQ(KLog::contents().find("rror"), std::string::npos) << KLog::contents();
        game.tick(5);
        EXPECT_EQ(game.set().transitionState, kTransitionNone);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FinishEndless, ::testing::ValuesIn(kEndlessRows),
                         [](const auto& info) { return finishrows::caseName(info.param.what, false); });

// --- The save after a task: what a finish leaves does not refuse it. ------------------------

struct TaskSaveRow {
    const char* what;
    const char* hall; // "go" starts what runs in the place
    const char* counter;
    float perSecond; // the counter's rounds a second in play
};

const TaskSaveRow kTaskSaveRows[] = {
    {"a poll",
     "fun poll {\n after_fx 0.2 {\n  add ##polls 1\n  signal ping 0.05\n  wait ping {\n   add ##pings 1\n  }\n"
     "  call poll\n }\n}\nfun go {\n call poll\n}\n",
     "##polls", 5},
    {"looping fades",
     "fun pulse %e {\n fadeout_fx %e 0.5 {\n  fadein_fx %e 0.5 {\n   add ##pl 1\n   call pulse %e\n  }\n"
     " }\n}\nfun go {\n call pulse $fan\n}\n",
     "##pl", 1},
    {"a clock", "fun go {\n call clock\n}\n", "##ticks", 1},
    {"a clock and a sparkle that opens a close-up", "fun go {\n call clock\n after_fx 1.5 {\n  open hall_zz_a\n }\n}\n",
     "##ticks", 1},
    {"control: a place where nothing waits", "fun go {\n}\n", "##ticks", 0},
};

class FinishTaskSave : public ::testing::TestWithParam<finishrows::FormCase<TaskSaveRow>> {};

// The task completes 1 s in; the save after it is made (a refused one once the game is quiet),
// and the game is then killed: Continue has the progress. The place's loop moved once, by at
// most the horizon, and counts in time after.
TEST_P(FinishTaskSave, IsMadeAndProgressSurvivesAKill) {
    const TaskSaveRow& row = *GetParam().row;
    const std::string hall = std::string(kClock) + finishrows::kHallTask + row.hall;
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, GetParam().xml, true);
    ASSERT_TRUE(game.start(""));
    const int saves = game.set().saveGames().profileSaveCount();
    game.call("hall", "go");
    game.tick(100);
    const float before = game.number(row.counter);
    KLog::clear();
    game.call("hall", "done");
    game.tick(100);
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1) << KLog::contents();
    EXPECT_LE(game.number(row.counter), before + (1 + kHorizonSeconds) * row.perSecond + 1) << "moved once";
    EXPECT_LE(finishrows::logCount("Pending blocks: "), 1) << KLog::contents();
    const float saved = game.number(row.counter);
    game.tick(500);
    EXPECT_LE(game.number(row.counter), saved + 5 * row.perSecond + 1) << "counts in time";
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##progress"), 7);
}

INSTANTIATE_TEST_SUITE_P(Rows, FinishTaskSave,
                         ::testing::ValuesIn(finishrows::formCases(kTaskSaveRows,
                                                                   [](const TaskSaveRow&) { return true; })),
                         finishrows::formCaseName<TaskSaveRow>);

} // namespace
