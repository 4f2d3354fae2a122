// Blocks the game's own events keep beginning (an "after 0.8" from every fifth "on !!always", as
// a ball chain's end event begins one each time a ball comes home) hold the game without end,
// though each ends and none is a loop. A departure they hold for HoBlockingChain::kLongestHold
// of game time is told once at the line of such a block, and from then on those blocks hold
// nothing until it is made; written with after_fx they never held it. A sequence under way holds
// the departure to its end, untold, and one event's sequence longer than the departure's wait
// (begun just before the departure was asked) still ends before it is made.
#include "FinishRows.h"
#include "PendingGameFixture.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoBlockingChain.h"

#include <gtest/gtest.h>

#include <string>

namespace departurestream {
namespace {

constexpr int kHeld = static_cast<int>(HoBlockingChain::kLongestHold);
// The goto asked 25 s in; the fades out and in with some room.
constexpr int kAsked = 2500;
constexpr int kWay = 150;
constexpr const char* kTold = "while a departure";

// A stream of blocks begun by the engine's event, in the hall or the hud, once "begin" is called.
std::string stream(const char* after) {
    return std::string("on !!always {\n if ##streaming == 1 {\n  add #beat 1\n }\n if #beat >= 5 {\n"
                       "  set #beat 0\n  ") +
           after + " 0.8 {\n   add ##ends 1\n  }\n }\n}\n";
}
const char* const kBegin = "fun begin {\n set ##streaming 1\n}\n";

// A crane of 58 steps of 0.5 s (29 s) through one function, begun by the call.
const char* const kCrane = "fun crane {\n after 0.5 {\n  add ##crane 1\n  if ##crane < 58 {\n   call crane\n  }\n }\n}\n";

const std::string kStream = stream("after");
const std::string kFxStream = stream("after_fx");
// The crane begun 24 s in, so it holds the departure 28 s.
const std::string kLateCrane = std::string(kCrane) + "init {\n after_fx 24 {\n  call crane\n }\n}\n";
// The stream, and a 29 s crane its event begins once, 25 s in: the departure asked then waits
// for the crane to its end (untold), then for the stream as long as it still must.
const std::string kStreamAndCrane = std::string(kCrane) +
                                    "on !!always {\n if ##streaming == 1 {\n  add #beat 1\n }\n if #beat >= 5 {\n  set #beat 0\n"
                                    "  after 0.8 {\n   add ##ends 1\n  }\n }\n if #beat2 == 0 {\n"
                                    "  if ##left == 1 {\n   set #beat2 1\n   call crane\n  }\n }\n}\n";

struct DepartureRow {
    const char* what;
    const std::string* hall;
    const std::string* hud;
    int minTicks; // from the start to the arrival (its fade in ended)
    int maxTicks;
    int told;
    int crane; // ##crane at the arrival (0: not looked at)
};

const std::string kNone;

const DepartureRow kDepartureRows[] = {
    {"a stream of blocking blocks in the hall then a goto", &kStream, &kNone, kAsked + kHeld - 50,
     kAsked + kHeld + 100 + kWay, 1, 0},
    {"control: the same stream with after_fx", &kFxStream, &kNone, kAsked, kAsked + kWay, 0, 0},
    {"a stream of blocking blocks in the hud then a goto", &kNone, &kStream, kAsked + kHeld - 50,
     kAsked + kHeld + 200 + kWay, 1, 0},
    {"control: the hud's stream with after_fx", &kNone, &kFxStream, kAsked, kAsked + kWay, 0, 0},
    {"control: a 29 s crane holds the goto to its end", &kLateCrane, &kNone, 2400 + 2900, 2400 + 2900 + kWay, 0, 58},
    {"a 29 s crane an event of the stream begins then a goto", &kStreamAndCrane, &kNone, kAsked + 2900,
     kAsked + kHeld + 100 + kWay, 1, 58},
};

// The player is in the garden and its fade in has ended; -1 when not within limit ticks.
int ticksToGarden(PendingGame& game, int limit) {
    for (int tick = 0; tick <= limit; ++tick) {
        if (game.set().scenes().mainScene() == game.scene("garden") && game.set().transitionState == kTransitionNone)
            return tick;
        game.tick(1);
    }
    return -1;
}

class StreamDeparture : public ::testing::TestWithParam<DepartureRow> {};

TEST_P(StreamDeparture, IsMadeAndToldOnce) {
    const DepartureRow& row = GetParam();
    const std::string hall = *row.hall + kBegin + "fun leave {\n after_fx 25 {\n  set ##left 1\n  print hall leaves\n"
                                         "  goto garden\n }\n}\n";
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    scripts.hud = row.hud->c_str();
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(""));
    KLog::clear();
    game.call("hall", "begin");
    game.call("hall", "leave");
    const int arrival = ticksToGarden(game, row.maxTicks + kWay);
    ASSERT_GE(arrival, 0) << "no arrival in the garden\n" << KLog::contents();
    EXPECT_GE(arrival, row.minTicks);
    EXPECT_LE(arrival, row.maxTicks);
    EXPECT_EQ(finishrows::logCount(kTold), row.told) << KLog::contents();
    if (row.told) {
        EXPECT_NE(KLog::contents().find(".script, line "), std::string::npos) << "told at its line";
    }
    if (row.crane) {
        EXPECT_EQ(game.number("##crane"), row.crane) << "the sequence ended before the departure";
    }
    if ((*row.hall + *row.hud).find("##ends") != std::string::npos) {
        EXPECT_GT(game.number("##ends"), 0) << "the stream's blocks ran";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StreamDeparture, ::testing::ValuesIn(kDepartureRows),
                         [](const auto& info) { return testNameOfRow(info.param.what); });

// --- The save after a task. -----------------------------------------------------------------

struct SaveRow {
    const char* what;
    const std::string* hall;
    const char* first; // called 1 s before the task completes (null: none)
    int minTicks; // from the task's completion to the save
    int maxTicks;
    int told;
};

const std::string kCraneAlone = kCrane;

const SaveRow kSaveRows[] = {
    {"a stream of blocking blocks", &kStream, nullptr, kHeld - 50, kHeld + 100, 1},
    {"control: the same stream with after_fx", &kFxStream, nullptr, 0, 50, 0},
    {"control: a 29 s crane", &kCraneAlone, "crane", 2800 - 50, 2800 + 50, 0},
};

class StreamTaskSave : public ::testing::TestWithParam<finishrows::FormCase<SaveRow>> {};

// The task completes 1 s in; the save after it waits for the game to be free.
TEST_P(StreamTaskSave, IsMadeAndToldOnce) {
    const SaveRow& row = *GetParam().row;
    const std::string hall = *row.hall + kBegin + finishrows::kHallTask;
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, GetParam().xml, true);
    ASSERT_TRUE(game.start(""));
    const int saves = game.set().saveGames().profileSaveCount();
    KLog::clear();
    game.call("hall", "begin");
    if (row.first)
        game.call("hall", row.first);
    game.tick(100);
    game.call("hall", "done");
    int ticks = 0;
    while (ticks < row.maxTicks + 100 && game.set().saveGames().profileSaveCount() == saves) {
        game.tick(1);
        ++ticks;
    }
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1) << "the save after the task";
    EXPECT_GE(ticks, row.minTicks);
    EXPECT_LE(ticks, row.maxTicks);
    EXPECT_EQ(finishrows::logCount(kTold), row.told) << KLog::contents();
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##progress"), 7);
}

INSTANTIATE_TEST_SUITE_P(Rows, StreamTaskSave,
                         ::testing::ValuesIn(finishrows::formCases(kSaveRows, [](const SaveRow&) { return true; })),
                         finishrows::formCaseName<SaveRow>);

} // namespace
} // namespace departurestream
