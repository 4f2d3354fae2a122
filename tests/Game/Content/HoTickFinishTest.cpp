// A save asked by a block the tick runs takes, with everything pending, the blocks due in that
// same tick that the tick has not run yet, in play's order, and none of them runs twice: a 5 s
// crane whose step falls due in the tick of a timed save is whole after Continue, and so is the
// other wait a signal fired in the tick of the wait that saves, also when the save runs in a
// walk nested inside the tick's. A save asked while one is being made is told once per save.
#include "FinishRows.h"
#include "PendingGameFixture.h"

#include "Platform/System/KLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ten 0.5 s steps through one function (5 s); the last opens the door.
const char* const kTenStepCrane = "fun crane {\n after 0.5 {\n  add ##crane 1\n  if ##crane < 10 {\n   call crane\n"
                                  "  } else {\n   set ##door 1\n  }\n }\n}\n";
const char* const kSaveAt15 = " after_fx 1.5 {\n  call &&save_profile\n }\n";
const char* const kSaveAt17 = " after_fx 1.7 {\n  call &&save_profile\n }\n";
const char* const kWaitSaves = " wait ring {\n  call &&save_profile\n }\n";
const char* const kWaitRings = " wait ring {\n  set ##rung 1\n }\n";

struct Expected {
    const char* variable = nullptr;
    float value = 0;
};

struct TickSaveRow {
    const char* what;
    std::string go;         // the hall's "go", called once; "crane" is there too
    int ticks;              // then the game runs that long and stops with no save of its own
    Expected expected[3];   // a null variable: none
    bool inCloseUp = false; // the scripts are close-up a's, open over the hall
};

const TickSaveRow kTickSaveRows[] = {
    // Step 3 falls due at 1.5 s; the save's block, made first, runs before it in that tick.
    {"the save at 1 5 s made before the crane", std::string(kSaveAt15) + " call crane\n", 600,
     {{"##crane", 10}, {"##door", 1}, {}}},
    {"the save at 1 5 s made after the crane s first block", std::string(" call crane\n") + kSaveAt15, 600,
     {{"##crane", 10}, {"##door", 1}, {}}},
    {"control: the save at 1 7 s no step in its tick", std::string(" call crane\n") + kSaveAt17, 600,
     {{"##crane", 10}, {"##door", 1}, {}}},
    // a and b fall due in the save's tick, c made before them a tick later.
    {"the blocks of its tick first made first then the next tick s",
     " after_fx 1.51 {\n  add ##n 1\n  set ##c ##n\n }\n" + std::string(kSaveAt15) +
         " after_fx 1.5 {\n  add ##n 1\n  set ##a ##n\n }\n after_fx 1.5 {\n  add ##n 1\n  set ##b ##n\n }\n",
     300, {{"##a", 1}, {"##b", 2}, {"##c", 3}}},
    // close_all_scenes ticks the closing close-up's blocks again inside the walk that runs it:
    // the save that inner walk runs takes what the outer walk still holds.
    {"a save in a walk inside another",
     " after_fx 1.5 {\n  close_all_scenes\n }\n after_fx 1.5 {\n  set ##z 1\n }\n"
     " after_fx 1.51 {\n  call &&save_profile\n }\n",
     300, {{"##z", 1}, {}, {}}, true},
    {"control: a save in a walk inside another the block made first",
     " after_fx 1.5 {\n  set ##z 1\n }\n after_fx 1.5 {\n  close_all_scenes\n }\n"
     " after_fx 1.51 {\n  call &&save_profile\n }\n",
     300, {{"##z", 1}, {}, {}}, true},
    // Both waits fire in one tick; the one that saves was made first.
    {"the wait that saves before another of its signal", std::string(kWaitSaves) + kWaitRings + " signal ring\n",
     50, {{"##rung", 1}, {}, {}}},
    {"control: the wait that saves after the other", std::string(kWaitRings) + kWaitSaves + " signal ring\n", 50,
     {{"##rung", 1}, {}, {}}},
};

class TickSave : public ::testing::TestWithParam<finishrows::FormCase<TickSaveRow>> {};

TEST_P(TickSave, TakesTheBlocksDueInItsTickOnce) {
    const TickSaveRow& row = *GetParam().row;
    const std::string script = std::string(kTenStepCrane) + "fun go {\n" + row.go + "}\n";
    PendingScripts scripts;
    (row.inCloseUp ? scripts.a : scripts.hall) = script.c_str();
    PendingGame game(scripts, GetParam().xml);
    ASSERT_TRUE(game.start(row.inCloseUp ? "a" : ""));
    const int saves = game.set().saveGames().profileSaveCount();
    game.call(row.inCloseUp ? "hall_zz_a" : "hall", "go");
    game.tick(row.ticks);
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1);
    for (const Expected& expected : row.expected)
        if (expected.variable) {
            EXPECT_EQ(game.number(expected.variable), expected.value) << expected.variable << " in play, each once";
        }
    ASSERT_TRUE(game.continueGame());
    for (const Expected& expected : row.expected)
        if (expected.variable) {
            EXPECT_EQ(game.number(expected.variable), expected.value) << expected.variable << " after Continue";
        }
}

INSTANTIATE_TEST_SUITE_P(Rows, TickSave,
                         ::testing::ValuesIn(finishrows::formCases(kTickSaveRows, [](const TickSaveRow&) {
                             return true;
                         })),
                         finishrows::formCaseName<TickSaveRow>);

// An autosave clock of a second a round; the save runs its next rounds ahead, and each of those
// asks a save while the first is being made.
struct AskedLineRow {
    const char* what;
    const char* clock;
    int ticks;
    int lines;
};

const AskedLineRow kAskedLineRows[] = {
    {"one save of a clock that reschedules before it saves",
     "fun clock {\n after_fx 1 {\n  call clock\n  call &&save_profile\n }\n}\n", 150, 1},
    // The first save ran the clock to 11 s; its round at 12 s saves again.
    {"two saves of that clock", "fun clock {\n after_fx 1 {\n  call clock\n  call &&save_profile\n }\n}\n", 1250, 2},
    {"control: a clock that saves before it reschedules",
     "fun clock {\n after_fx 1 {\n  call &&save_profile\n  call clock\n }\n}\n", 150, 0},
};

class AskedDuringSave : public ::testing::TestWithParam<finishrows::FormCase<AskedLineRow>> {};

TEST_P(AskedDuringSave, IsToldOncePerSave) {
    const AskedLineRow& row = *GetParam().row;
    PendingScripts scripts;
    scripts.hall = row.clock;
    PendingGame game(scripts, GetParam().xml);
    ASSERT_TRUE(game.start(""));
    KLog::clear();
    game.call("hall", "clock");
    game.tick(row.ticks);
    EXPECT_EQ(finishrows::logCount("a save was asked while one is being made"), row.lines) << KLog::contents();
}

INSTANTIATE_TEST_SUITE_P(Rows, AskedDuringSave,
                         ::testing::ValuesIn(finishrows::formCases(kAskedLineRows, [](const AskedLineRow&) {
                             return true;
                         })),
                         finishrows::formCaseName<AskedLineRow>);

} // namespace
