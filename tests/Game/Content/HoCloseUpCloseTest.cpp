// A close-up closes once: its "on closed" runs exactly once however its close comes (the
// player's Back, its own sequence's last step, a save's finish that runs that step, Back with
// the window closed during the fade, a save in the run that closes it, or several of these
// together), and a save made while it closes holds what "on closed" did, in either save form.
// An "on closed" that opens its close-up again opens it.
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

namespace {

// The panel closes and saves in one run: from a click on its own backdrop, whose run pass is
// under way as the save ends the close, or (the control) from a call outside any of its passes.
// Its "on closed" opens it again when the row says so.
struct SaveRow {
    const char* what;
    bool ownClick;
    bool reopens;
    bool xml;
};

const SaveRow kSaveRows[] = {
    {"close and save in its own click", true, false, false},
    {"close and save in its own click, XML", true, false, true},
    {"control: close and save from outside it", false, false, false},
    {"control: close and save from outside it, XML", false, false, true},
    {"close and save in its own click, on closed opens it again", true, true, false},
    {"close and save in its own click, on closed opens it again, XML", true, true, true},
};

std::string closeAndSave(const char* close) {
    return std::string("  ") + close + "\n  call &&save_profile\n  add ##after_save 1\n";
}

class CloseUpCloseAndSave : public ::testing::TestWithParam<SaveRow> {};

TEST_P(CloseUpCloseAndSave, TheSaveEndsTheCloseOnceAndContinueAgrees) {
    const SaveRow& row = GetParam();
    // Reopened, it does not cover the place, whose arrival Continue waits for.
    const std::string script =
        std::string(row.reopens ? "init {\n set #non_blocking 1\n}\n" : "") + "on close {\n add ##close 1\n}\non closed {\n add ##closed 1\n" +
        std::string(row.reopens ? " open works_zz_panel\n" : "") +
        "}\naction shut $BACKGROUND {\n init {\n  enable\n }\n on_click 0 {\n" + closeAndSave("close") + " }\n}\n" +
        "fun shut {\n" + closeAndSave("close works_zz_panel") + "}\n";
    ChapterScripts scripts;
    scripts.panel = script.c_str();
    ChapterGame game(scripts, row.xml);
    ASSERT_TRUE(game.start());
    HoScene* panel = game.scene("works_zz_panel");
    game.set().miniScenes().openMiniScene(panel, nullptr, false);
    ASSERT_GE(game.framesUntil("panel opened", 100), 0);
    if (row.ownClick)
        game.click(160, 100);
    else
        game.call("works_zz_panel", "shut");
    ASSERT_EQ(game.number("##after_save"), 1) << "the rest of the click ran once";
    EXPECT_EQ(game.number("##close"), 1) << "on close ran in the save";
    EXPECT_EQ(game.number("##closed"), 1) << "on closed ran in the save";
    game.frames(100);
    EXPECT_EQ(game.number("##after_save"), 1);
    EXPECT_EQ(game.number("##close"), 1) << "and not again in play";
    EXPECT_EQ(game.number("##closed"), 1);
    EXPECT_EQ(game.set().miniScenes().find(panel) != nullptr, row.reopens);
    game.set().saveGames().writer().waitIdle();

    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##after_save"), 0) << "the save was made in the click";
    EXPECT_EQ(game.number("##close"), 1);
    EXPECT_EQ(game.number("##closed"), 1);
    if (row.reopens)
        EXPECT_GE(game.framesUntil("panel opened", 200), 0) << "the save holds it opened again";
    else
        EXPECT_EQ(game.set().miniScenes().find(game.scene("works_zz_panel")), nullptr) << "the save holds it shut";
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseUpCloseAndSave, ::testing::ValuesIn(kSaveRows),
                         [](const auto& info) { return testNameOfRow(info.param.what); });

// Back closes the panel and its "on closed" opens it again: it opens anew, rather than being
// taken as brought to the front just before its record goes.
TEST(CloseUpReopen, OnClosedThatOpensItAgainOpensIt) {
    ChapterScripts scripts;
    scripts.panel = "on closed {\n add ##closed 1\n if ##closed == 1 {\n  open works_zz_panel\n }\n}\n";
    ChapterGame game(scripts, false);
    ASSERT_TRUE(game.start());
    HoScene* panel = game.scene("works_zz_panel");
    game.set().miniScenes().openMiniScene(panel, nullptr, false);
    ASSERT_GE(game.framesUntil("panel opened", 100), 0);
    game.click(160, 180);
    EXPECT_GE(game.framesUntil("panel opened", 100), 0);
    EXPECT_EQ(game.number("##closed"), 1);
    const EMiniSceneInfo* record = game.set().miniScenes().find(panel);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state, EMiniSceneInfo::kSteady);
    EXPECT_EQ(game.set().miniScenes().bottom().size(), 1u);
    EXPECT_EQ(game.set().scenes().activeScene(), panel) << "the player's clicks reach it";
}

} // namespace
