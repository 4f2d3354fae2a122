#include "DemoRunFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// How a game is left to be continued: the pause menu's Save and go to the title, or the window
// closed in the middle of play (the game saves as it closes).
enum class ArcadeLeave { SaveToTitle, CloseWindow };

// A new profile opens an arcade game from the hub (door "x y", its log line when entered) and
// lets its bot play three seconds, or until a log line holds `until`; the game is left, started
// again, and Mini-games goes back into the saved game; `checks` run from the load.
std::string arcadeSaveAndContinue(const std::string& door, const std::string& opens, const std::string& bot,
                                  const std::string& until, const std::string& checks,
                                  ArcadeLeave leave = ArcadeLeave::SaveToTitle) {
    const auto at = [](int ms, const std::string& action) { return "at " + std::to_string(ms) + " " + action + "\n"; };
    std::string script = "frame 20\n"
                         "never Error\n"
                         "never ERROR\n"
                         "at 2050 press\n"
                         "at 2100 release\n"
                         "at 13900 log demo: menu\n"
                         "at 13950 move 512 292\n"
                         "at 13960 press\n"
                         "at 13980 release\n"
                         "at 14000 text Ada\n"
                         "at 14100 move 196 292\n"
                         "at 14160 press\n"
                         "at 14200 release\n"
                         "at 14400 move 512 660\n"
                         "at 14460 press\n"
                         "at 14500 release\n"
                         "await demo: arcade hub 1 20000\n" +
                         at(700, "move " + door) + at(760, "press") + at(800, "release") + "await " + opens +
                         " 10000\n" + at(700, "bot " + bot);
    int stopped = 3000;
    if (until.empty()) {
        script += at(stopped, "bot off");
    } else {
        script += "await " + until + " 120000\n" + at(0, "bot off");
        stopped = 0;
    }
    int start = stopped + 100; // the new start, in the segment's time
    if (leave == ArcadeLeave::SaveToTitle) {
        script += at(stopped + 100, "keydown escape") + at(stopped + 160, "keyup escape") + "await demo: paused 5000\n" +
                  at(200, "move 512 520") + at(260, "press") + at(300, "release") +
                  "await demo: save and go to the title 5000\n";
        start = 1000;
    }
    // "relaunch" closes the window as the player does, then starts the game again.
    return script + at(start, "relaunch") + at(start + 2050, "press") + at(start + 2100, "release") +
           at(start + 14000, "move 512 660") + at(start + 14060, "press") + at(start + 14100, "release") +
           "await demo: profile loaded 20000\n" + checks;
}

// One board game of the arcade: the scene, its door and log line, its bot, the count it shows
// and that count's value on a fresh board; for a game won at a goal count, its win's log line
// and the progress line it shows at the goal.
struct ArcadeCountCase {
    const char* scene;
    const char* door;
    const char* opens;
    const char* bot;
    const char* count;
    const char* fresh;
    const char* won = nullptr;
    const char* atGoal = nullptr;
};

void PrintTo(const ArcadeCountCase& game, std::ostream* out) {
    *out << game.scene;
}

std::string freshCountCheck(const ArcadeCountCase& game) {
    return std::string("at 1500 var ") + game.scene + "::#" + game.count + " " + game.fresh + "\n";
}

const ArcadeCountCase kPondCase{"match3_pond", "200 330", "demo: match3_pond",     "match3",
                                "destroyed",   "0",       "demo: match3_pond won", "Cleared: 30/30"};
const ArcadeCountCase kGemsCase{"gems",    "200 540", "demo: gems opens", "gems",
                                "removed", "0",       "demo: gems won",   "Cleared: 40/40"};
const ArcadeCountCase kZumaCase{"zuma",   "512 330", "demo: ballchain opens", "ballchain",
                                "bursts", "0",       "demo: zuma won",        "Burst: 40/40"};
const ArcadeCountCase kBubblesCase{"bubbleshooter", "824 330", "demo: bubbles opens",     "bubbles",
                                   "popped",        "0",       "demo: bubbleshooter won", "Bubbles: 60/60"};

class ArcadeContinue : public ::testing::TestWithParam<ArcadeCountCase> {};

// The board is not saved, so a game saved in the middle comes back on a fresh board whose
// count starts with it, not from the saved one.
TEST_P(ArcadeContinue, CountStartsWithTheFreshBoard) {
    const ArcadeCountCase& game = GetParam();
    expectDemoRunPasses(arcadeSaveAndContinue(game.door, game.opens, game.bot, "", freshCountCheck(game)));
}

INSTANTIATE_TEST_SUITE_P(
    Arcade, ArcadeContinue,
    ::testing::Values(kPondCase, kGemsCase, kZumaCase, kBubblesCase,
                      // Mahjong counts the pairs left of a fresh deal.
                      ArcadeCountCase{"tiles", "512 540", "demo: tiles opens", "tiles", "pairs", "36"}),
    [](const ::testing::TestParamInfo<ArcadeCountCase>& info) { return std::string(info.param.scene); });

class ArcadeWonUnderCard : public ::testing::TestWithParam<ArcadeCountCase> {};

// The cascade that wins counts on past the goal; the window closed under the win's card keeps
// that count, and the game brought back under the card shows the goal, as in play.
TEST_P(ArcadeWonUnderCard, ShowsTheGoalNotTheCountPastIt) {
    const ArcadeCountCase& game = GetParam();
    expectDemoRunPasses(arcadeSaveAndContinue(game.door, game.opens, game.bot, game.won,
                                              "await " + std::string(game.opens) + " 10000\n" + "at 100 var " +
                                                  game.scene + "::progress.text " + game.atGoal + "\n",
                                              ArcadeLeave::CloseWindow));
}

INSTANTIATE_TEST_SUITE_P(Arcade, ArcadeWonUnderCard, ::testing::Values(kPondCase, kGemsCase, kZumaCase, kBubblesCase),
                         [](const ::testing::TestParamInfo<ArcadeCountCase>& info) {
                             return std::string(info.param.scene);
                         });

// The window closed in the middle of play keeps the game as Save and go to the title does.
TEST(ArcadeContinueAfterClose, CountStartsWithTheFreshBoard) {
    expectDemoRunPasses(arcadeSaveAndContinue(kPondCase.door, kPondCase.opens, kPondCase.bot, "",
                                              freshCountCheck(kPondCase), ArcadeLeave::CloseWindow));
}

// Saved under its win's card, a game comes back under the card, count and hidden board kept,
// and the card still goes on to the hub, which counts the win.
TEST(ArcadeContinueUnderCard, TheWinsCardGoesOnToTheHub) {
    expectDemoRunPasses(arcadeSaveAndContinue(kPondCase.door, kPondCase.opens, kPondCase.bot, kPondCase.won,
                                              "at 1500 match won.png 3\n"
                                              "await demo: arcade hub 2 10000\n"
                                              "at 600 var arcade::#won 1\n"));
}

} // namespace
