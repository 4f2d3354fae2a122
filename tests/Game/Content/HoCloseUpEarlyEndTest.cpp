// A close-up's close that ends before its fade (in a save its own click or the window's close
// asks, behind another close-up, at once as its place is left) ends as a close in play does:
// "on close" first, then the signals it raised, each reaching its "on" blocks and every scene's
// waits on it, then "on closed" with the waits on "closed", each once. So the place keeps no wait
// on the close-up that would hold its saves after a task for good, and an author's two-step close
// finishes. An open asked from the "on closed" of a close-up a departure closes is refused, as
// the departure's own closes refuse it, and the departure is made.
#include "FinishRows.h"
#include "PendingGameFixture.h"

#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Close-up a of the PendingGame's hall: its "on closed" (written before its "on close", as an
// author may) counts and finishes the two-step close that "on close" begins; "on close" raises
// bye. {C} is more of "on closed"; a click on its backdrop runs {K}.
const char* const kEarlyCloseUp = "on closed {\n add ##closed 1\n if ##shutting == 1 {\n  set ##tidied 1\n }\n {C}\n}\n"
                                  "on close {\n add ##close 1\n set ##shutting 1\n signal bye\n}\n"
                                  "on bye {\n add ##bye 1\n}\n"
                                  "action shut $BACKGROUND {\n init {\n  enable\n }\n on_click 0 {\n  {K}\n }\n}\n";

// The hall waits for a's close to end; its task's "done" asks the save after a task.
const std::string kWaitingHall =
    std::string(finishrows::kHallTask) + "fun arm {\n wait hall_zz_a:closed {\n  add ##wclosed 1\n }\n}\n";

std::string filledIn(std::string text, const std::string& mark, const std::string& with) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), with);
    return text;
}

struct EarlyRow {
    const char* what;
    const char* click;  // a's backdrop click
    const char* closed; // more of a's "on closed"
    bool departs;       // the click leaves for the garden
    int windowAt;       // ticks after the click the window is closed (its cleanup save); -1: never
};

const EarlyRow kEarlyRows[] = {
    {"close and save in its own click", "close hall_zz_a\n  call &&save_profile", "", false, -1},
    {"close and open another in its own click", "close hall_zz_a\n  open hall_zz_b", "", false, -1},
    {"close, open another and save in its own click", "close hall_zz_a\n  open hall_zz_b\n  call &&save_profile", "",
     false, -1},
    {"control: a plain close in its own click", "close hall_zz_a", "", false, -1},
    {"control: Back", "close", "", false, -1},
    // Back's close has run its "on close" and fired bye when the window closes.
    {"the window closed during Back's fade", "close", "", false, 3},
    {"control: the window closed after Back's close", "close", "", false, 30},
    {"kept over a departure, closed at once as the place is left", "set #e_block_autoclose 1\n  goto garden", "", true,
     -1},
    {"kept over a departure, on closed opens it again", "set #e_block_autoclose 1\n  goto garden", "open hall_zz_a",
     true, -1},
    {"kept over a departure, on closed opens another", "set #e_block_autoclose 1\n  goto garden", "open hall_zz_b",
     true, -1},
    {"control: closed by the departure, on closed opens another", "goto garden", "open hall_zz_b", true, -1},
};

class CloseUpEarlyEnd : public ::testing::TestWithParam<finishrows::FormCase<EarlyRow>> {};

// What the close did, once each: on close before on closed, bye fired, the hall's wait ran.
void expectEndedInOrder(PendingGame& game, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(game.number("##close"), 1);
    EXPECT_EQ(game.number("##closed"), 1);
    EXPECT_EQ(game.number("##tidied"), 1) << "on close ran before on closed";
    EXPECT_EQ(game.number("##bye"), 1) << "what on close raised fired";
    EXPECT_EQ(game.number("##wclosed"), 1) << "the hall's wait on closed ran";
}

bool hallCloseUpOpen(PendingGame& game) {
    for (const char* name : {"hall_zz_a", "hall_zz_b"})
        if (game.set().miniScenes().find(game.scene(name)))
            return true;
    return false;
}

TEST_P(CloseUpEarlyEnd, EndsAsACloseInPlay) {
    const EarlyRow& row = *GetParam().row;
    const std::string a = filledIn(filledIn(kEarlyCloseUp, "{C}", row.closed), "{K}", row.click);
    PendingScripts scripts;
    scripts.hall = kWaitingHall.c_str();
    scripts.a = a.c_str();
    PendingGame game(scripts, GetParam().xml, true);
    ASSERT_TRUE(game.start("a"));
    game.call("hall", "arm");
    game.click(300, 300);
    if (row.windowAt >= 0) {
        // The program ends there: its cleanup save is the one Continue reads.
        game.tick(row.windowAt);
        game.closeWindow();
        ASSERT_TRUE(game.continueGame());
        expectEndedInOrder(game, "after Continue");
        return;
    }
    HoScene* garden = game.scene("garden");
    for (int i = 0; i < 500 && (row.departs ? game.set().scenes().mainScene() != garden ||
                                                  game.set().transitionState != kTransitionNone
                                            : game.set().miniScenes().find(game.scene("hall_zz_a")) != nullptr);
         ++i)
        game.tick(1);
    game.tick(20);
    expectEndedInOrder(game, "in play");
    if (row.departs) {
        EXPECT_EQ(game.set().scenes().mainScene(), garden) << "the departure was made";
        EXPECT_FALSE(hallCloseUpOpen(game)) << "no close-up of the hall stays open";
    } else {
        // b closes by a plain close; then a task in the hall asks the save after a task.
        while (game.set().miniScenes().front()) {
            game.set().miniScenes().closeMiniScene(nullptr, -1);
            game.tick(20);
        }
        game.call("hall", "done");
        game.tick(100);
    }
    ASSERT_TRUE(game.continueGame());
    expectEndedInOrder(game, "after Continue");
    if (!row.departs) {
        EXPECT_EQ(game.number("##progress"), 7) << "the save after the task was made";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseUpEarlyEnd,
                         ::testing::ValuesIn(finishrows::formCases(kEarlyRows, [](const EarlyRow&) { return true; })),
                         finishrows::formCaseName<EarlyRow>);

// The hall waits for close-up a's "close" or "closed" (a covers the hall, which the tick does
// not run while a is open): the wait runs as a's close fires it, however a closes.
TEST(CloseUpWaits, ThePlaceUnderItSeesItsSignalsFire) {
    struct Case {
        const char* what;
        const char* signal;
        const char* close; // the hall's "shut"
    };
    const Case cases[] = {
        {"close, close_all_scenes", "close", "close_all_scenes"},
        {"close, a plain close", "close", "close hall_zz_a"},
        {"control: closed, a plain close", "closed", "close hall_zz_a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string hall = std::string("fun arm {\n wait hall_zz_a:") + c.signal +
                                 " {\n  add ##heard 1\n }\n}\nfun shut {\n " + c.close + "\n}\n";
        PendingScripts scripts;
        scripts.hall = hall.c_str();
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start("a"));
        game.call("hall", "arm");
        game.call("hall", "shut");
        game.tick(60);
        EXPECT_EQ(game.set().miniScenes().find(game.scene("hall_zz_a")), nullptr);
        EXPECT_EQ(game.number("##heard"), 1);
        EXPECT_EQ(game.scene("hall")->scriptContext()->waitingCount(), 0) << "no wait is kept";
    }
}

} // namespace
