// A firing runs each wait on its signal once, whichever scene waits (the place under the
// close-up, the hud, the game scene, the close-up itself) and however the close-up's close ends:
// a listener that arms itself again in its block counts one a close, and a wait armed by a block
// a firing runs waits for the next firing.
#include "FinishRows.h"
#include "PendingGameFixture.h"

#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A listener: its block counts and arms it again.
std::string listenerOn(const std::string& function, const std::string& signal, const std::string& counter) {
    return "fun " + function + " {\n wait " + signal + " {\n  add ##" + counter + " 1\n  call " + function +
           "\n }\n}\n";
}

// Listeners on a's closed and on bye, which a's "on close" raises, in scene's script.
std::string listenersOf(const std::string& scene, const std::string& qualifier) {
    return listenerOn("listen_closed", qualifier + "closed", scene + "_closed") +
           listenerOn("listen_bye", qualifier + "bye", scene + "_bye");
}

const std::vector<std::string> kFiringCounters = {"hall_closed", "hall_bye", "hud_closed", "hud_bye",
                                                  "game_closed", "game_bye", "a_closed",   "a_bye"};

// The hall also waits for a's first close, and in that wait's block for the second.
const std::string kFiringHall = listenersOf("hall", "hall_zz_a:") +
                                "fun second {\n wait hall_zz_a:closed {\n  add ##first 1\n"
                                "  wait hall_zz_a:closed {\n   add ##second 1\n  }\n }\n}\n"
                                "fun shut_all {\n close_all_scenes\n}\n";
const std::string kFiringHud = listenersOf("hud", "hall_zz_a:") + "on hall_zz_a:closed {\n add ##on_closed 1\n}\n";
const std::string kFiringGame = listenersOf("game", "hall_zz_a:");
const char* const kFiringCloseUpTail = "on close {\n signal bye\n}\n"
                                       "action shut $BACKGROUND {\n init {\n  enable\n }\n on_click 0 {\n  {K}\n }\n}\n";

enum class CloseBy { Click, CloseAll };

struct FiringRow {
    const char* what;
    CloseBy by;
    const char* click; // a's backdrop click
    int rounds;        // closes in a row (a opened again between them)
    int windowAt;      // ticks after the click the window is closed (its cleanup save); -1: never
};

const FiringRow kFiringRows[] = {
    {"Back", CloseBy::Click, "close", 8, -1},
    {"a departure", CloseBy::Click, "goto garden", 1, -1},
    {"close_all_scenes", CloseBy::CloseAll, "", 8, -1},
    {"close and save in its own click", CloseBy::Click, "close hall_zz_a\n  call &&save_profile", 8, -1},
    {"behind another close-up", CloseBy::Click, "close hall_zz_a\n  open hall_zz_b", 8, -1},
    {"the window closed mid-fade", CloseBy::Click, "close", 1, 2},
};

class SignalFiring : public ::testing::TestWithParam<finishrows::FormCase<FiringRow>> {};

// inPlay: the close ended in play, where the hud's "on hall_zz_a:closed" runs too (a close a save
// ends runs the waits of other scenes, not their "on" blocks).
void expectCounts(PendingGame& game, int closes, const char* when, bool inPlay) {
    SCOPED_TRACE(when);
    for (const std::string& counter : kFiringCounters)
        EXPECT_EQ(game.number(("##" + counter).c_str()), float(closes)) << counter;
    if (inPlay) {
        EXPECT_EQ(game.number("##on_closed"), float(closes)) << "control: an on block";
    }
    EXPECT_EQ(game.number("##first"), 1);
    EXPECT_EQ(game.number("##second"), closes >= 2 ? 1 : 0) << "the second close's wait waits for it";
}

void callGame(PendingGame& game, const char* function) {
    game.set().scenes().gameScene()->scriptContext()->findOrCreateFunction(function)->call(false, nullptr);
}

TEST_P(SignalFiring, EachListenerCountsOneAClose) {
    const FiringRow& row = *GetParam().row;
    std::string a = listenersOf("a", "") + kFiringCloseUpTail;
    a.replace(a.find("{K}"), 3, row.click);
    PendingScripts scripts;
    scripts.hall = kFiringHall.c_str();
    scripts.hud = kFiringHud.c_str();
    scripts.game = kFiringGame.c_str();
    scripts.a = a.c_str();
    PendingGame game(scripts, GetParam().xml);
    ASSERT_TRUE(game.start("a"));
    for (const char* function : {"listen_closed", "listen_bye", "second"})
        game.call("hall", function);
    for (const char* function : {"listen_closed", "listen_bye"}) {
        game.call("hud", function);
        game.call("hall_zz_a", function);
        callGame(game, function);
    }
    HoScene* a_scene = game.scene("hall_zz_a");
    const bool saves = row.windowAt >= 0 || std::string(row.click).find("save") != std::string::npos;
    for (int round = 1; round <= row.rounds; ++round) {
        if (round > 1) {
            while (game.set().miniScenes().front()) {
                game.set().miniScenes().closeMiniScene(nullptr, -1);
                game.tick(20);
            }
            game.set().miniScenes().openMiniScene(a_scene, nullptr, false);
            game.tick(20);
        }
        if (row.by == CloseBy::CloseAll)
            game.call("hall", "shut_all");
        else
            game.click(300, 300);
        if (row.windowAt >= 0) {
            game.tick(row.windowAt);
            game.closeWindow();
            expectCounts(game, 1, "as the window closes", false);
            ASSERT_TRUE(game.continueGame());
            expectCounts(game, 1, "after Continue", false);
            return;
        }
        for (int i = 0; i < 500 && (game.set().miniScenes().find(a_scene) || game.set().transitionState != kTransitionNone);
             ++i)
            game.tick(1);
        game.tick(20);
        expectCounts(game, round, ("close " + std::to_string(round)).c_str(), !saves);
    }
    if (saves) {
        // The last save was the one the last close's click asked: it holds that close.
        ASSERT_TRUE(game.continueGame());
        expectCounts(game, row.rounds, "after Continue", false);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SignalFiring,
                         ::testing::ValuesIn(finishrows::formCases(kFiringRows, [](const FiringRow& row) {
                             return row.windowAt >= 0 || std::string(row.click).find("save") != std::string::npos;
                         })),
                         finishrows::formCaseName<FiringRow>);

// Control: the same listener and nested wait on the place's own signal, rung by the player.
TEST(SignalFiringControl, APlaceListenerOnItsOwnSignal) {
    const std::string hall = listenerOn("listen", "ring", "rings") +
                             "fun second {\n wait ring {\n  add ##first 1\n  wait ring {\n   add ##second 1\n  }\n }\n}\n"
                             "fun bell {\n signal ring\n}\n";
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(""));
    game.call("hall", "listen");
    game.call("hall", "second");
    for (int ring = 1; ring <= 8; ++ring) {
        game.call("hall", "bell");
        game.tick(10);
        EXPECT_EQ(game.number("##rings"), float(ring));
        EXPECT_EQ(game.number("##second"), ring >= 2 ? 1 : 0);
    }
}

} // namespace
