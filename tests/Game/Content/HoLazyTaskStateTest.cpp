// enable, disable and complete of a task of a lazy place not built yet, asked from another place,
// hold in that place as they do when it was built before: the garden's task enabled from the
// hall takes the click there, one disabled stays disabled over its init's enable, one completed
// reads completed in the garden's "on entered", after a save and Continue too. A name the garden's scripts lack is told
// once and changes nothing.
#include "FinishRows.h"
#include "PendingGameFixture.h"
#include "support/TestNames.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// gt2 starts disabled, gt3 enabled by its init; the fan is at (100, 100).
constexpr const char* kLazyTaskGarden = "task gt {\n}\n"
                                        "task gt2 $fan {\n on_click 0 {\n  print gt2 clicked\n  complete\n }\n}\n"
                                        "task gt3 {\n init {\n  enable\n }\n}\n"
                                        "on entered {\n set ##done @gt.is_completed\n set ##gt3_on @gt3.is_enabled\n}\n";

struct LazyTaskRow {
    const char* what;
    const char* asked;    // what the hall's "ask" does before the player goes to the garden
    bool builtFirst;      // the garden was built before the hall asks
    bool saveAndContinue; // the hall saves after asking, and the player continues
    bool xml;             // the save's form
    Lines clicked;        // printed by a click on the fan
    int done;             // gt's is_completed in the garden's "on entered"
    int gt3On;            // gt3's is_enabled there
    int told;             // lines telling a task the garden lacks
};

void PrintTo(const LazyTaskRow& row, std::ostream* out) {
    *out << row.what;
}

const Lines kLazyGt2Clicked = {"gt2 clicked"};

const LazyTaskRow kLazyTaskRows[] = {
    {"enable before the garden is built", "enable @garden:gt2", false, false, false, kLazyGt2Clicked, 0, 1, 0},
    {"control: enable once the garden is built", "enable @garden:gt2", true, false, false, kLazyGt2Clicked, 0, 1, 0},
    {"disable before the garden is built", "disable @garden:gt3", false, false, false, {}, 0, 0, 0},
    {"control: disable once the garden is built", "disable @garden:gt3", true, false, false, {}, 0, 0, 0},
    {"complete before the garden is built", "complete @garden:gt", false, false, false, {}, 1, 1, 0},
    {"control: complete once the garden is built", "complete @garden:gt", true, false, false, {}, 1, 1, 0},
    {"complete before the garden is built, saved", "complete @garden:gt", false, true, false, {}, 1, 1, 0},
    {"control: complete once the garden is built, saved", "complete @garden:gt", true, true, false, {}, 1, 1, 0},
    {"complete before the garden is built, saved in XML", "complete @garden:gt", false, true, true, {}, 1, 1, 0},
    {"control: complete once the garden is built, saved in XML", "complete @garden:gt", true, true, true, {}, 1, 1, 0},
    {"enable of a task the garden lacks", "enable @garden:gt9", false, false, false, {}, 0, 1, 1},
    {"complete of a task the garden lacks", "complete @garden:gt9", false, false, false, {}, 0, 1, 1},
};

class LazyTaskState : public ::testing::TestWithParam<LazyTaskRow> {};

TEST_P(LazyTaskState, HoldsInThePlaceAsWhenItWasBuilt) {
    const LazyTaskRow& row = GetParam();
    const std::string hall = std::string("fun ask {\n ") + row.asked + "\n" +
                             (row.saveAndContinue ? " call &&save_profile\n" : " goto garden\n") + "}\n";
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    scripts.garden = kLazyTaskGarden;
    PendingGame game(scripts, row.xml, true);
    ASSERT_TRUE(game.start(""));
    ASSERT_FALSE(game.scene("garden")->setUp);
    if (row.builtFirst)
        game.scene("garden")->setupTree();
    KLog::clear();
    game.call("hall", "ask");
    if (row.saveAndContinue) {
        ASSERT_TRUE(game.continueGame());
    }
    game.goTo("garden");
    ASSERT_EQ(game.set().scenes().mainScene(), game.scene("garden"));
    game.tick(20);
    EXPECT_EQ(game.number("##done"), float(row.done));
    EXPECT_EQ(game.number("##gt3_on"), float(row.gt3On));
    game.printed();
    game.click(100, 100);
    game.tick(5);
    EXPECT_EQ(game.printed(), row.clicked);
    EXPECT_EQ(finishrows::logCount("task gt9 is not in the scene garden"), row.told) << KLog::contents();
    EXPECT_EQ(finishrows::logCount("is not in the scene"), row.told) << KLog::contents();
}

// The hud's init runs while the set starts, when no lazy scene can be built: its complete of the
// garden's task is told once, at its line, and changes nothing there. The control completes it
// from the hud once the set has started.
TEST(LazyTaskStateAtStart, IsToldAndChangesNothing) {
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "from the hud's init" : "control: from the hud once started");
        PendingScripts scripts;
        scripts.hud = "fun ask {\n complete @garden:gt\n}\n";
        const std::string hud = std::string("init {\n complete @garden:gt\n}\n") + scripts.hud;
        if (atStart)
            scripts.hud = hud.c_str();
        scripts.garden = kLazyTaskGarden;
        PendingGame game(scripts, false, true);
        KLog::clear();
        ASSERT_TRUE(game.start(""));
        if (!atStart)
            game.call("hud", "ask");
        game.goTo("garden");
        game.tick(20);
        EXPECT_EQ(finishrows::logCount("gives nothing here: garden is not built before the set has started"),
                  atStart ? 1 : 0)
            << KLog::contents();
        EXPECT_EQ(finishrows::logCount("hud.script, line 4"), atStart ? 1 : 0) << KLog::contents();
        EXPECT_EQ(game.number("##done"), atStart ? 0.0f : 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LazyTaskState, ::testing::ValuesIn(kLazyTaskRows),
                         [](const ::testing::TestParamInfo<LazyTaskRow>& info) { return testNameOfRow(info.param.what); });

} // namespace
