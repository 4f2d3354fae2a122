// A fired wait goes on with the chain of what raised its signal, by one rule wherever it runs: the
// block whose open or close made the engine raise a close-up's events, or a chain of its own when
// the player or the engine raised them. So a listener a close rings is never taken for a loop,
// however long the game ran before and however the close ends, while a loop through a close-up's
// close, or an item close-up that opens itself again, is told once at 30 s and let go. A save
// asked by a block a close's end runs holds that close's "on closed".
#include "FinishRows.h"
#include "PendingGameFixture.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kLoopLine = "comes round again in a chain";

// The hall counts the player's clicks on its fan.
const char* const kPokedFan = "action poke $fan {\n init {\n  enable\n }\n on_click 0 {\n  add ##poked 1\n }\n}\n";

struct ChainListenerRow {
    const char* what;
    int playedFirst; // ticks in the hall before a opens
    const char* click; // a's backdrop click
};

const ChainListenerRow kChainListenerRows[] = {
    {"close and save after 35 s", 3500, "close hall_zz_a\n  call &&save_profile"},
    {"control: close and save after 2 s", 200, "close hall_zz_a\n  call &&save_profile"},
    {"behind another close-up after 35 s", 3500, "close hall_zz_a\n  open hall_zz_b"},
    {"control: a close in play after 35 s", 3500, "close hall_zz_a"},
};

class WaitChainListener : public ::testing::TestWithParam<finishrows::FormCase<ChainListenerRow>> {};

TEST_P(WaitChainListener, IsNeverTakenForALoop) {
    const ChainListenerRow& row = *GetParam().row;
    const std::string listener = "fun listen {\n wait hall_zz_a:closed {\n  add ##heard 1\n  call listen\n }\n}\n";
    const std::string a =
        std::string("action shut $BACKGROUND {\n init {\n  enable\n }\n on_click 0 {\n  ") + row.click + "\n }\n}\n";
    PendingScripts scripts;
    scripts.hall = listener.c_str();
    scripts.hud = listener.c_str();
    scripts.a = a.c_str();
    PendingGame game(scripts, GetParam().xml);
    ASSERT_TRUE(game.start(""));
    KLog::clear();
    game.call("hall", "listen");
    game.call("hud", "listen");
    game.tick(row.playedFirst);
    game.set().miniScenes().openMiniScene(game.scene("hall_zz_a"), nullptr, false);
    game.tick(20);
    game.click(300, 300);
    game.tick(100);
    EXPECT_EQ(game.number("##heard"), 2) << "the hall's and the hud's";
    EXPECT_EQ(finishrows::logCount(kLoopLine), 0) << KLog::contents();
}

INSTANTIATE_TEST_SUITE_P(Rows, WaitChainListener,
                         ::testing::ValuesIn(finishrows::formCases(kChainListenerRows, [](const ChainListenerRow& row) {
                             return std::string(row.click).find("save") != std::string::npos;
                         })),
                         finishrows::formCaseName<ChainListenerRow>);

// The hall's loop waits for a's close and opens a again; a closes itself half a second after it
// opened. Each round begins no chain of its own, so the loop is told once at 30 s and let go: the
// player's click on the hall, between a's closes, reaches it.
TEST(WaitChainLoop, ThroughAClosesIsToldOnceAndLetGo) {
    const std::string hall = std::string(kPokedFan) +
                             "fun lp {\n wait hall_zz_a:closed {\n  after 0.5 {\n   open hall_zz_a\n  }\n  call lp\n"
                             " }\n}\nfun start {\n call lp\n open hall_zz_a\n}\n";
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    scripts.a = "on opened {\n after 0.5 {\n  close\n }\n}\n";
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(""));
    KLog::clear();
    game.call("hall", "start");
    game.tick(3500);
    EXPECT_EQ(finishrows::logCount(kLoopLine), 1) << KLog::contents();
    for (int i = 0; i < 100 && game.number("##poked") == 0; ++i) {
        game.click(100, 100);
        game.tick(7);
    }
    EXPECT_GT(game.number("##poked"), 0) << "the player's click reaches the hall by 45 s";
    EXPECT_EQ(finishrows::logCount(kLoopLine), 1) << "told once";
}

// An item's close-up is exclusive: open of it while it is open closes it, and the close settles
// the "after 1" block, which opens it again. Control: an ordinary close-up opens once and stays.
TEST(WaitChainLoop, AnItemCloseUpOpeningItselfIsToldOnce) {
    for (const bool item : {true, false}) {
        SCOPED_TRACE(item ? "an item's close-up" : "control: an ordinary close-up");
        PendingScripts scripts;
        scripts.a = "on opened {\n add ##opens 1\n open hall_zz_a\n after 1 {\n  open hall_zz_a\n }\n}\n";
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(""));
        HoScene* a = game.scene("hall_zz_a");
        a->isPlus = item;
        KLog::clear();
        game.set().miniScenes().openMiniScene(a, nullptr, false);
        game.tick(3500);
        EXPECT_EQ(finishrows::logCount(kLoopLine), item ? 1 : 0) << KLog::contents();
        if (!item) {
            EXPECT_EQ(game.number("##opens"), 1);
            EXPECT_NE(game.set().miniScenes().find(a), nullptr);
        }
    }
}

// A 29 s sequence whose steps open and close close-ups and wait for their events comes round
// nowhere: it holds the game to its end, untold. The hud runs it, as the hall does not tick under
// an open close-up.
TEST(WaitChainLoop, ASequenceOfOpensAndClosesIsNone) {
    std::string steps = "  set ##seq_end 1\n";
    // Built from the inside out: each step a statement of its own.
    for (const char* name : {"hall_zz_c", "hall_zz_b", "hall_zz_a"})
        steps = std::string("  after 4.7 {\n  open ") + name + "\n  wait " + name + ":opened {\n  after 4.7 {\n  close " +
                name + "\n  wait " + name + ":closed {\n" + steps + "  }\n  }\n  }\n  }\n";
    const std::string hud = "fun seq {\n" + steps + "}\n";
    PendingScripts scripts;
    scripts.hud = hud.c_str();
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(""));
    KLog::clear();
    game.call("hud", "seq");
    game.tick(2800);
    EXPECT_EQ(game.number("##seq_end"), 0) << "still under way at 28 s";
    game.tick(400);
    EXPECT_EQ(game.number("##seq_end"), 1);
    EXPECT_EQ(finishrows::logCount(kLoopLine), 0) << KLog::contents();
}

// a's click closes it over 1 s and asks a save from an after_fx block; the block falls due in the
// tick the fade ends (the closed event settles it) or half-way through the fade (control). The
// save holds "on closed" both ways.
struct CloseEndSaveRow {
    const char* what;
    const char* saveAfter;
};

const CloseEndSaveRow kCloseEndSaveRows[] = {
    {"the save due as the fade ends", "1"},
    {"control: the save half-way through the fade", "0.5"},
};

class CloseEndSave : public ::testing::TestWithParam<finishrows::FormCase<CloseEndSaveRow>> {};

TEST_P(CloseEndSave, HoldsOnClosed) {
    const CloseEndSaveRow& row = *GetParam().row;
    const std::string a = std::string("on closed {\n set ##a_closed 1\n}\n"
                                      "action shut $BACKGROUND {\n init {\n  enable\n }\n on_click 0 {\n"
                                      "  set #close_time 1\n  close\n  after_fx ") +
                          row.saveAfter + " {\n   call &&save_profile\n  }\n }\n}\n";
    PendingScripts scripts;
    scripts.a = a.c_str();
    PendingGame game(scripts, GetParam().xml);
    ASSERT_TRUE(game.start("a"));
    game.click(300, 300);
    game.tick(150);
    EXPECT_EQ(game.number("##a_closed"), 1);
    // No cleanup save: the program ends there.
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##a_closed"), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseEndSave,
                         ::testing::ValuesIn(finishrows::formCases(kCloseEndSaveRows,
                                                                   [](const CloseEndSaveRow&) { return true; })),
                         finishrows::formCaseName<CloseEndSaveRow>);

} // namespace
