// Whose save a hud's wait holds: the scene whose run armed it. One the hud's own init or click arms
// holds nothing, so the save after a task is made while it waits, and so does one a hud function
// arms for a place's on enter, which is no click; one a hud or game.script function arms when a
// place's click calls it (directly or through an after_fx it schedules) belongs to that click's
// place and holds its save after a task until the signal comes.
#include "FinishRows.h"
#include "PendingGameFixture.h"

#include "Game/Content/HoContent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The hud's listener waits for its own chime, once.
const char* const kWaitingHud = "fun hud_start {\n wait chime {\n  set ##chimed 1\n }\n}\n"
                                "fun hud_later {\n after_fx 0.1 {\n  call hud_start\n }\n}\n"
                                "fun ring {\n signal chime\n call &&game_ring\n}\n";
// The game scene's listener, the same on its own chime, which the hud's ring raises too.
const char* const kWaitingGame = "fun game_start {\n wait chime {\n  set ##chimed 1\n }\n}\n"
                                 "fun game_ring {\n signal chime\n}\n";

struct WaitOwnerRow {
    const char* what;
    const char* hud;   // after kWaitingHud
    const char* hall;  // after the hall's task and its action on the background
    const char* click; // the click's block of that action
    float x, y;        // where the player clicks: the hall's background, or the hud's clock face
    bool holds;        // the save after the task waits for the chime
};

const char* const kHudTap = "action tap $clock_face {\n init {\n  enable\n }\n on_click 0 {\n  call hud_start\n }\n}\n";

const WaitOwnerRow kWaitOwnerRows[] = {
    {"armed by the hud's init", "init {\n call hud_start\n}\n", "", "", 600, 600, false},
    {"armed by the hud's own click", kHudTap, "", "", 2, 2, false},
    {"armed by a hud function the place's on enter calls", "", "on enter {\n call &hud:hud_start\n}\n", "", 600, 600,
     false},
    {"armed by a hud function the place's click calls", "", "", "call &hud:hud_start", 600, 600, true},
    {"armed by the after_fx of a hud function the place's click calls", "", "", "call &hud:hud_later", 600, 600, true},
    {"armed by a game.script function the place's click calls", "", "", "call &&game_start", 600, 600, true},
};

class WaitOwner : public ::testing::TestWithParam<finishrows::FormCase<WaitOwnerRow>> {};

TEST_P(WaitOwner, TheSaveAfterATaskWaitsOnlyForAWaitOfThePlace) {
    const WaitOwnerRow& row = *GetParam().row;
    const std::string hud = std::string(kWaitingHud) + row.hud;
    const std::string hall = std::string(finishrows::kHallTask) + "action pull $BACKGROUND {\n init {\n  enable\n }\n"
                             " on_click 0 {\n  " + row.click + "\n }\n}\n" + row.hall;
    PendingScripts scripts;
    scripts.hud = hud.c_str();
    scripts.hall = hall.c_str();
    scripts.game = kWaitingGame;
    PendingGame game(scripts, GetParam().xml, true);
    ASSERT_TRUE(game.start(""));
    game.click(row.x, row.y);
    game.tick(50);
    const int saves = game.set().saveGames().profileSaveCount();
    game.call("hall", "done");
    game.tick(100);
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), row.holds ? saves : saves + 1)
        << (row.holds ? "the save after the task waits for the chime" : "the save after the task is made");
    game.call("hud", "ring");
    game.tick(100);
    EXPECT_EQ(game.number("##chimed"), 1) << "the wait was armed and ran at the chime";
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1) << "made once, after the chime at the latest";
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##progress"), 7);
}

INSTANTIATE_TEST_SUITE_P(Rows, WaitOwner,
                         ::testing::ValuesIn(finishrows::formCases(kWaitOwnerRows,
                                                                   [](const WaitOwnerRow&) { return true; })),
                         finishrows::formCaseName<WaitOwnerRow>);

} // namespace
