// Every finish of what waits (a save in either form, a close-up's close, a place left) runs what
// falls due within its horizon of the game's time, whether an earlier finish made it or not, and
// a blocking sequence holds the game until it ends, across a save, as in play: the player's
// click and a departure wait for the rest of a lever a save ran ahead, and the rest is run by a
// later save, a close or a departure once it falls due within theirs. Equally due blocks run
// first made first, in play and in every finish.
#include "FinishRows.h"
#include "PendingGameFixture.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A lever of three nested 4 s steps (12 s) and a crane of 30 steps of 0.5 s through one
// function (15 s); each ends with ##door 1.
const char* const kHoldSequences =
    "fun lever {\n after 4 {\n  add ##step 1\n  after 4 {\n   add ##step 1\n   after 4 {\n    add ##step 1\n"
    "    set ##door 1\n   }\n  }\n }\n}\n"
    "fun crane {\n after 0.5 {\n  add ##crane 1\n  if ##crane < 30 {\n   call crane\n  } else {\n   set ##door 1\n"
    "  }\n }\n}\n"
    "fun save {\n call &&save_profile\n}\n";
// The hall's fan is a door to the garden.
const std::string kHoldHall =
    std::string(kHoldSequences) +
    "action door $fan {\n init {\n  enable\n }\n on_click 0 {\n  print door clicked\n  goto garden\n }\n}\n"
    "fun leave {\n goto garden\n}\nfun shut {\n close hall_zz_a\n}\n";

// What happens after the sequence began (and the save, where the row makes one).
enum class Then { ClickDoor, Leave, LeaveAndBack, CloseUp, SecondSave, WindowClose };

struct HoldRow {
    const char* what;
    const char* sequence; // "lever" or "crane"
    int saveAt;           // ticks after its start; -1: no save
    Then then;
    int thenAt;           // ticks after its start
    int arrivesNotBefore; // ticks after its start a departure waits for at least (0: not checked)
};

const HoldRow kHoldRows[] = {
    {"the lever saved 1 s in then the door clicked", "lever", 100, Then::ClickDoor, 230, 0},
    {"control: the lever then the door clicked", "lever", -1, Then::ClickDoor, 230, 0},
    {"the lever saved 1 s in then a departure and back", "lever", 100, Then::LeaveAndBack, 230, 1200},
    {"control: the lever then a departure and back", "lever", -1, Then::LeaveAndBack, 230, 1200},
    {"the lever in a close-up saved 1 s in then closed 2 s in", "lever", 100, Then::CloseUp, 200, 0},
    {"control: the lever in a close-up closed 2 s in", "lever", -1, Then::CloseUp, 200, 0},
    // Step 3 runs at 1.5 s; the save runs to step 23.
    {"the crane saved at step 3 then left at 4 6 s", "crane", 160, Then::Leave, 460, 1500},
    {"control: the crane left at 4 6 s", "crane", -1, Then::Leave, 460, 0},
    {"the crane saved at step 3 then left at 10 9 s", "crane", 160, Then::Leave, 1090, 1500},
    {"the crane saved at step 3 then saved again at 10 9 s", "crane", 160, Then::SecondSave, 1090, 0},
    {"the crane saved at step 3 then the window closed at 10 9 s", "crane", 160, Then::WindowClose, 1090, 0},
    {"control: the crane and the window closed at 10 9 s", "crane", -1, Then::WindowClose, 1090, 0},
};

bool holdRowSaves(const HoldRow& row) {
    return row.saveAt >= 0 || row.then == Then::SecondSave || row.then == Then::WindowClose;
}

class SequenceHold : public ::testing::TestWithParam<finishrows::FormCase<HoldRow>> {};

TEST_P(SequenceHold, EndsAsInPlayAndHoldsTheGameUntilThen) {
    const HoldRow& row = *GetParam().row;
    const bool closeUp = row.then == Then::CloseUp;
    PendingScripts scripts;
    scripts.hall = kHoldHall.c_str();
    if (closeUp)
        scripts.a = kHoldSequences;
    PendingGame game(scripts, GetParam().xml);
    ASSERT_TRUE(game.start(closeUp ? "a" : ""));
    const char* place = closeUp ? "hall_zz_a" : "hall";
    game.printed();
    game.call(place, row.sequence);
    int now = 0;
    if (row.saveAt >= 0) {
        game.tick(row.saveAt);
        now = row.saveAt;
        game.call(place, "save");
    }
    game.tick(row.thenAt - now);
    now = row.thenAt;
    HoScene* garden = game.scene("garden");
    auto arrive = [&] {
        for (int i = 0;
             i < 2500 && (game.set().scenes().mainScene() != garden || game.set().transitionState != kTransitionNone);
             ++i, ++now)
            game.tick(1);
        EXPECT_EQ(game.set().scenes().mainScene(), garden) << "arrived";
        if (row.arrivesNotBefore > 0) {
            EXPECT_GE(now, row.arrivesNotBefore) << "the departure waited for the sequence";
        }
    };
    switch (row.then) {
    case Then::ClickDoor: {
        game.click(100, 100);
        game.tick(10);
        const auto printed = game.printed();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), "door clicked"), 0) << "the click is held";
        game.tick(1300 - row.thenAt);
        break;
    }
    case Then::Leave:
    case Then::LeaveAndBack:
        game.call("hall", "leave");
        arrive();
        if (row.then == Then::LeaveAndBack)
            game.goTo("hall");
        break;
    case Then::CloseUp:
        game.call("hall", "shut");
        game.tick(1300 - row.thenAt);
        break;
    case Then::SecondSave:
        game.call(place, "save");
        break;
    case Then::WindowClose:
        game.closeWindow();
        break;
    }
    const bool lever = std::string(row.sequence) == "lever";
    EXPECT_EQ(game.number(lever ? "##step" : "##crane"), lever ? 3 : 30);
    EXPECT_EQ(game.number("##door"), 1);
    if (row.then != Then::SecondSave && row.then != Then::WindowClose)
        return;
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##crane"), 30) << "after Continue";
    EXPECT_EQ(game.number("##door"), 1) << "after Continue";
}

INSTANTIATE_TEST_SUITE_P(Rows, SequenceHold, ::testing::ValuesIn(finishrows::formCases(kHoldRows, holdRowSaves)),
                         finishrows::formCaseName<HoldRow>);

// A countdown of a second a round started at 0; a save 3 s in runs it 10 s ahead, one 2 s later
// moves it by those 2 s, never the horizon again; Continue has the second save's.
TEST(FinishCatchUp, ASecondSaveMovesACountdownByTheTimeSinceTheFirst) {
    for (bool xml : {false, true}) {
        for (int apart : {200, 0}) {
            SCOPED_TRACE(std::string(xml ? "xml" : "binary") +
                         (apart ? ", saves 2 s apart" : ", control: saves at once"));
            PendingScripts scripts;
            scripts.hall = "fun countdown {\n after_fx 1 {\n  add ##time -1\n  if ##time <= 0 {\n   set ##lost 1\n"
                           "  } else {\n   call countdown\n  }\n }\n}\n"
                           "fun go {\n set ##time 60\n call countdown\n}\nfun save {\n call &&save_profile\n}\n";
            PendingGame game(scripts, xml);
            ASSERT_TRUE(game.start(""));
            game.call("hall", "go");
            game.tick(300);
            game.call("hall", "save");
            EXPECT_EQ(game.number("##time"), 47) << "at the first";
            game.tick(apart);
            game.call("hall", "save");
            const float second = apart ? 45 : 47;
            EXPECT_EQ(game.number("##time"), second) << "at the second";
            ASSERT_TRUE(game.continueGame());
            EXPECT_EQ(game.number("##time"), second) << "after Continue";
            EXPECT_EQ(game.number("##lost"), 0);
        }
    }
}

// Two equal after_fx 1 blocks made in one call, the first setting ##last 1, the second 2: in
// play the second comes last, and so at every finish.
enum class TieFinish { Play, PlayAfterAnEarlierBlock, Save, Walk, Close, WindowClose };

struct TieRow {
    const char* what;
    TieFinish finish;
};

const TieRow kTieRows[] = {
    {"control: in play", TieFinish::Play},
    {"in play after an earlier block ran", TieFinish::PlayAfterAnEarlierBlock},
    {"a save", TieFinish::Save},
    {"a walk out", TieFinish::Walk},
    {"a close-up closed", TieFinish::Close},
    {"the window closed", TieFinish::WindowClose},
};

class EqualBlocks : public ::testing::TestWithParam<finishrows::FormCase<TieRow>> {};

TEST_P(EqualBlocks, RunFirstMadeFirst) {
    const TieRow& row = *GetParam().row;
    const char* const blocks = "fun two {\n after_fx 1 {\n  set ##last 1\n }\n after_fx 1 {\n  set ##last 2\n }\n}\n"
                               "fun early_two {\n after_fx 0.5 {\n  set ##early 1\n }\n call two\n}\n"
                               "fun save {\n call &&save_profile\n}\nfun shut {\n close hall_zz_a\n}\n";
    const bool closeUp = row.finish == TieFinish::Close;
    PendingScripts scripts;
    scripts.hall = blocks;
    if (closeUp)
        scripts.a = blocks;
    PendingGame game(scripts, GetParam().xml);
    ASSERT_TRUE(game.start(closeUp ? "a" : ""));
    game.call(closeUp ? "hall_zz_a" : "hall", row.finish == TieFinish::PlayAfterAnEarlierBlock ? "early_two" : "two");
    switch (row.finish) {
    case TieFinish::Play:
        game.tick(150);
        break;
    case TieFinish::PlayAfterAnEarlierBlock:
        game.tick(60);
        ASSERT_EQ(game.number("##early"), 1);
        game.tick(90);
        break;
    case TieFinish::Save:
        game.call("hall", "save");
        break;
    case TieFinish::Walk:
        game.goTo("garden");
        break;
    case TieFinish::Close:
        game.call("hall", "shut");
        game.tick(20);
        break;
    case TieFinish::WindowClose:
        game.closeWindow();
        ASSERT_TRUE(game.continueGame());
        break;
    }
    EXPECT_EQ(game.number("##last"), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, EqualBlocks,
                         ::testing::ValuesIn(finishrows::formCases(kTieRows,
                                                                   [](const TieRow& row) {
                                                                       return row.finish == TieFinish::Save ||
                                                                              row.finish == TieFinish::WindowClose;
                                                                   })),
                         finishrows::formCaseName<TieRow>);

// The save after a task waits while a blocking sequence runs, also the rest of one an earlier
// save ran ahead, and is made when it ends: Continue has the task's progress and the door.
TEST(FinishTaskHold, TheSaveAfterATaskIsMadeWhenTheBlockingSequenceEnds) {
    for (bool xml : {false, true}) {
        for (bool savedBefore : {true, false}) {
            SCOPED_TRACE(std::string(xml ? "xml" : "binary") +
                         (savedBefore ? ", the lever saved 1 s in" : ", control: no save before"));
            static std::string hall;
            hall = kHoldHall + finishrows::kHallTask;
            PendingScripts scripts;
            scripts.hall = hall.c_str();
            PendingGame game(scripts, xml, true);
            ASSERT_TRUE(game.start(""));
            game.call("hall", "lever");
            game.tick(100);
            if (savedBefore)
                game.call("hall", "save");
            const int saves = game.set().saveGames().profileSaveCount();
            game.tick(100);
            game.call("hall", "done");
            game.tick(1150 - 200);
            EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves) << "none while the lever holds the game";
            game.tick(100);
            EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1) << "made when it ends";
            ASSERT_TRUE(game.continueGame());
            EXPECT_EQ(game.number("##progress"), 7);
            EXPECT_EQ(game.number("##door"), 1);
        }
    }
}

// The timed puzzle as game.md writes it: the round checks ##running, which the end clears
// before it sets ##time, so a puzzle solved stays solved in play, at a save and at a walk; and
// one with little time left keeps the save after a task off with ##save_disabled while it runs.
const char* const kPuzzle =
    "fun countdown {\n after_fx 1 {\n  if ##running == 1 {\n   add ##time -1\n   if ##time <= 0 {\n"
    "    set ##running 0\n    set ##save_disabled 0\n    set ##lost 1\n   } else {\n    call countdown\n   }\n  }\n"
    " }\n}\n"
    "fun start_puzzle {\n set ##time 20\n set ##running 1\n set ##save_disabled #guard\n call countdown\n}\n"
    "fun solved {\n set ##running 0\n set ##save_disabled 0\n set ##time 0\n}\n"
    "on enter {\n if ##running == 1 {\n  call countdown\n }\n}\n"
    "fun save {\n call &&save_profile\n}\n";

enum class PuzzleThen { Play, SaveInItsClick, Walk, TaskLate };

struct PuzzleRow {
    const char* what;
    PuzzleThen then;
    bool guard; // ##save_disabled while it runs
    float lost;
};

const PuzzleRow kPuzzleRows[] = {
    {"solved then 2 s of play", PuzzleThen::Play, false, 0},
    {"solved with a save in its click", PuzzleThen::SaveInItsClick, false, 0},
    {"solved then the place left", PuzzleThen::Walk, false, 0},
    {"a task done 5 s before the end, kept from the save after it", PuzzleThen::TaskLate, true, 0},
    {"control: a task done 5 s before the end, unguarded", PuzzleThen::TaskLate, false, 1},
};

class TimedPuzzle : public ::testing::TestWithParam<finishrows::FormCase<PuzzleRow>> {};

TEST_P(TimedPuzzle, StaysSolved) {
    const PuzzleRow& row = *GetParam().row;
    const std::string hall =
        std::string(kPuzzle) + finishrows::kHallTask + (row.guard ? "init {\n set #guard 1\n}\n" : "");
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, GetParam().xml, true);
    ASSERT_TRUE(game.start(""));
    game.call("hall", "start_puzzle");
    if (row.then == PuzzleThen::TaskLate) {
        game.tick(1500);
        game.call("hall", "done");
        game.tick(100);
        EXPECT_EQ(game.number("##lost"), row.lost) << "at the save after the task";
        if (row.guard) {
            game.call("hall", "solved");
            game.tick(100);
        }
        ASSERT_TRUE(game.continueGame());
        EXPECT_EQ(game.number("##progress"), 7) << "the save after the task was made";
        EXPECT_EQ(game.number("##lost"), row.lost) << "after Continue";
        return;
    }
    game.tick(500);
    game.call("hall", "solved");
    switch (row.then) {
    case PuzzleThen::Play:
        game.tick(200);
        break;
    case PuzzleThen::SaveInItsClick:
        game.call("hall", "save");
        break;
    case PuzzleThen::Walk:
        game.goTo("garden");
        break;
    case PuzzleThen::TaskLate:
        break;
    }
    EXPECT_EQ(game.number("##lost"), 0);
    EXPECT_EQ(game.number("##time"), 0);
    if (row.then != PuzzleThen::SaveInItsClick)
        return;
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##lost"), 0) << "after Continue";
}

INSTANTIATE_TEST_SUITE_P(Rows, TimedPuzzle,
                         ::testing::ValuesIn(finishrows::formCases(kPuzzleRows,
                                                                   [](const PuzzleRow& row) {
                                                                       return row.then != PuzzleThen::Play &&
                                                                              row.then != PuzzleThen::Walk;
                                                                   })),
                         finishrows::formCaseName<PuzzleRow>);

// The timed puzzle's recipe as docs/game.md writes it (the house tutorial game holds it too).
std::string guidePuzzleRecipe() {
    const std::string page = testsupport::readFile(testsupport::sourceDir() / "docs/game.md");
    const size_t at = page.find("fun start_puzzle");
    const size_t begin = page.rfind("```text\n", at);
    const size_t end = page.find("\n```", at);
    if (at == std::string::npos || begin == std::string::npos || end == std::string::npos)
        return {};
    return page.substr(begin + 8, end + 1 - (begin + 8));
}

struct ContinuedPuzzleRow {
    const char* what;
    int closeAt; // ticks after the start the window closes (its save runs the countdown ahead); -1: never
    int pickAt;  // ticks after the start (after Continue where the window closed) a pick completes a task
};

// A 60 s countdown: closed 5 s in, it is saved at 45; closed 42 s in, with 8 s left.
const ContinuedPuzzleRow kContinuedPuzzleRows[] = {
    {"closed 5 s in and continued then a pick at 45 s", 500, 0},
    {"closed 42 s in and continued then a pick with 8 s left", 4200, 0},
    {"control: a pick at 45 s in the first visit", -1, 1500},
    {"control: a pick with 8 s left in the first visit", -1, 5200},
};

class ContinuedPuzzle : public ::testing::TestWithParam<finishrows::FormCase<ContinuedPuzzleRow>> {};

// The recipe keeps the save after a task (a pick) from running the countdown, also after the
// window's close and Continue: the pick moves it by no more than play does, and a puzzle with
// 8 s left is not lost at the pick.
TEST_P(ContinuedPuzzle, APickMovesTheCountdownByPlayOnly) {
    const ContinuedPuzzleRow& row = *GetParam().row;
    const std::string recipe = guidePuzzleRecipe();
    ASSERT_NE(recipe.find("on enter"), std::string::npos) << "the recipe of docs/game.md";
    const std::string hall = recipe + finishrows::kHallTask;
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, GetParam().xml, true);
    ASSERT_TRUE(game.start(""));
    game.call("hall", "start_puzzle");
    if (row.closeAt >= 0) {
        game.tick(row.closeAt);
        game.closeWindow();
        ASSERT_TRUE(game.continueGame());
        ASSERT_EQ(game.number("##running"), 1);
        game.goTo("hall");
    }
    game.tick(row.pickAt);
    const float before = game.number("##time");
    const int saves = game.set().saveGames().profileSaveCount();
    game.call("hall", "done");
    game.tick(100);
    EXPECT_GE(game.number("##time"), before - 2) << "moved by the second played, not run ahead";
    EXPECT_EQ(game.number("##lost"), 0);
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves) << "the save after the task waits";
    game.call("hall", "solved");
    game.tick(100);
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1) << "made once the puzzle is solved";
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##progress"), 7);
    EXPECT_EQ(game.number("##lost"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ContinuedPuzzle,
                         ::testing::ValuesIn(finishrows::formCases(kContinuedPuzzleRows,
                                                                   [](const ContinuedPuzzleRow&) { return true; })),
                         finishrows::formCaseName<ContinuedPuzzleRow>);

} // namespace
