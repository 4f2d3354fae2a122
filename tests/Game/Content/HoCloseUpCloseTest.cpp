// A close-up closes once: its "on closed" runs exactly once however its close comes (the
// player's Back, its own sequence's last step, a save's finish that runs that step, Back with
// the window closed during the fade, or several of these together), and a save made while it
// closes holds what "on closed" did, in either save form.
#include "ChapterGameFixture.h"

#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The panel's three steps, 0.5 s apart; the last closes it.
const char* const kPanelSteps = "fun steps {\n after_fx 0.5 {\n  add ##step 1\n  if ##step < 3 {\n   call steps\n  } else {\n"
                                "   close works_zz_panel\n  }\n }\n}\non closed {\n add ##closed 1\n}\n";

enum class Close { Back, OwnStep, Window, BackThenWindow };

struct CloseRow {
    const char* what;
    Close close;
    bool xml;
};

const CloseRow kCloseRows[] = {
    {"Back mid-sequence", Close::Back, false},
    {"Back mid-sequence, XML", Close::Back, true},
    {"control: its own last step", Close::OwnStep, false},
    {"control: its own last step, XML", Close::OwnStep, true},
    {"the window closed mid-sequence", Close::Window, false},
    {"the window closed mid-sequence, XML", Close::Window, true},
    {"the window closed while Back closes it", Close::BackThenWindow, false},
    {"the window closed while Back closes it, XML", Close::BackThenWindow, true},
};

class CloseUpClose : public ::testing::TestWithParam<CloseRow> {};

TEST_P(CloseUpClose, OnClosedRunsOnceAndContinueAgrees) {
    const CloseRow& row = GetParam();
    ChapterScripts scripts;
    scripts.panel = kPanelSteps;
    ChapterGame game(scripts, row.xml);
    ASSERT_TRUE(game.start());
    game.set().miniScenes().openMiniScene(game.scene("works_zz_panel"), nullptr, false);
    ASSERT_GE(game.framesUntil("panel opened", 100), 0);
    game.call("works_zz_panel", "steps");
    game.frames(60);
    ASSERT_EQ(game.number("##step"), 1);
    const bool playsOn = row.close == Close::Back || row.close == Close::OwnStep;
    if (row.close != Close::Window)
        game.click(160, 180 + (row.close == Close::OwnStep ? 40 : 0)); // Back, or a click beside it
    if (playsOn) {
        // Back ends the sequence with its close, long before its own last step would come.
        game.frames(10);
        EXPECT_EQ(game.number("##step"), row.close == Close::Back ? 3 : 1);
        game.frames(200);
    } else {
        game.closeWindow();
    }
    EXPECT_EQ(game.number("##step"), 3);
    EXPECT_EQ(game.number("##closed"), 1) << "on closed ran once";
    if (playsOn)
        game.closeWindow();
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##step"), 3);
    EXPECT_EQ(game.number("##closed"), 1) << "the save holds what on closed did";
    EXPECT_EQ(game.set().miniScenes().find(game.scene("works_zz_panel")), nullptr) << "the close-up shut";
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseUpClose, ::testing::ValuesIn(kCloseRows),
                         [](const auto& info) { return testNameOfRow(info.param.what); });

} // namespace
