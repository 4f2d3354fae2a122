#include "BubbleShooter/BubbleFixture.h"
#include "support/TestNames.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// A lazy game of one scene per place (single_scene): the arrival in the room tears down the other
// scenes. The torn-down scene's clear runs its pending block, which calls into the hall, not set up
// yet; the hall's init names an element. Named in the scene being torn down, that name gives
// nothing and is told once: the scene is not set up again inside its own teardown. Each fault row
// has a control whose hall names its own element instead.

namespace {

struct TeardownRow {
    const char* what;
    const char* torn;  // the scene whose clear runs the block
    const char* statement; // a statement of the hall's init
    bool fault;        // it names the scene being torn down
};

const TeardownRow kTeardownRows[] = {
    {"a shooter named by the hall it sets up", "bubbleshooter", "hide bubbleshooter:b0", true},
    {"a shooter, the hall naming its own element", "bubbleshooter", "hide chest", false},
    {"a plain scene named by the hall it sets up", "shed", "hide shed:b0", true},
    {"a plain scene whose function the hall calls", "shed", "call &shed:f", true},
    {"a plain scene, the hall naming its own element", "shed", "hide chest", false},
};

class SetUpInTeardown : public ::testing::TestWithParam<TeardownRow> {};

std::string teardownRowName(const ::testing::TestParamInfo<TeardownRow>& info) {
    return testNameOfRow(info.param.what);
}

const char* const kPendingCall = " after_fx 5 {\n  call &hall:hf\n }\n";

void writeTeardownScenes(BubbleFixture& game, const TeardownRow& row) {
    MiniGameFixture& set = game.game;
    set.writePicture("shed", "b0.png", 8, 8, 0xFFFF0000u);
    set.writeScene("shed", "O b0:b0.png\nI b0.png\nW 8\nH 8\n",
                   std::string("init {\n print shed init\n") + kPendingCall + "}\nfun f {\n print shed f\n}\n");
    set.writePicture("hall", "chest.png", 8, 8, 0xFFFFFFFFu);
    set.writeScene("hall", "O chest:chest.png\nI chest.png\nW 8\nH 8\n",
                   std::string("init {\n print hall init\n ") + row.statement + "\n}\nfun hf {\n print hall hf\n}\n" +
                       "fun later {\n " + row.statement + "\n}\n");
    set.writePicture("room", "door.png", 8, 8, 0xFFFFFFFFu);
    set.writeScene("room", "O door:door.png\nI door.png\nW 8\nH 8\n", "init {\n print room init\n}\n");
    game.otherScenes = {"room", "hall", "shed"};
    game.gameConfig = "lazy_load=1\nsingle_scene=1\nscenes.paths.gameplay=scenes/\n";
}

} // namespace

TEST_P(SetUpInTeardown, TheClearsBlockNeverSetsTheSceneUpAgain) {
    const TeardownRow& row = GetParam();
    const bool shooter = std::string(row.torn) == "bubbleshooter";
    BubbleFixture game;
    writeTeardownScenes(game, row);
    game.start(std::string(" print bubbleshooter init\n") + (shooter ? kPendingCall : ""));
    HoScene& torn = game.game.scene(row.torn);
    HoContent& set = game.game.content();
    const std::string init = std::string(row.torn) + " init";
    EXPECT_EQ(BubbleFixture::count(game.printed(), init), 1);
    KLog::clear();

    walkToScene(set, "room");
    const std::vector<std::string> lines = game.printed();
    EXPECT_EQ(BubbleFixture::count(lines, init), 0) << "set up again inside its teardown";
    EXPECT_EQ(BubbleFixture::count(lines, "hall hf"), 1) << "the clear's block ran";
    EXPECT_EQ(BubbleFixture::count(lines, "hall init"), 1);
    EXPECT_EQ(BubbleFixture::count(lines, "shed f"), 0) << "reached through the scene being torn down";
    EXPECT_FALSE(torn.setUp);
    EXPECT_EQ(MiniGameFixture::logCount("is already in the scene"), 0u) << KLog::contents();
    EXPECT_EQ(MiniGameFixture::logCount("Duplicate function declaration"), 0u) << KLog::contents();
    EXPECT_EQ(MiniGameFixture::logCount("is being torn down"), row.fault ? 1u : 0u) << KLog::contents();

    // Once the teardown is over, the same statement of the hall's (compiled during it) sets the
    // scene up as any lazy scene's name does; the controls set it up directly.
    KLog::clear();
    game.game.scene("hall").scriptContext()->findOrCreateFunction("later")->call(true, nullptr);
    game.game.scene(row.torn);
    const std::vector<std::string> after = game.printed();
    EXPECT_TRUE(torn.setUp);
    EXPECT_EQ(BubbleFixture::count(after, init), 1);
    EXPECT_EQ(BubbleFixture::count(after, "shed f"), std::string(row.statement) == "call &shed:f" ? 1 : 0);
    EXPECT_EQ(MiniGameFixture::logCount("is being torn down"), 0u) << KLog::contents();

    // Torn down again: the shooter gives back its gun's pictures from pools of its own (the
    // sanitizer build reads freed ones otherwise), as it does once more at exit.
    torn.teardown();
    EXPECT_FALSE(torn.setUp);
    game.game.scene(row.torn);
    EXPECT_EQ(MiniGameFixture::logCount("is already in the scene"), 0u) << KLog::contents();
    EXPECT_EQ(MiniGameFixture::logCount("Duplicate function declaration"), 0u) << KLog::contents();
}

INSTANTIATE_TEST_SUITE_P(Rows, SetUpInTeardown, ::testing::ValuesIn(kTeardownRows), teardownRowName);

// The shed's own pending block, run by its clear as the player leaves, reads the shed's names
// through whatever it calls, as written in the block itself: a function of game.script, or one
// of the hall, which the call sets up. Nothing is told, and the shed named after its teardown
// is set up once, as any lazy scene. The control names the element in the block itself; a call
// of the shed's function that game.script compiled before the teardown would set the shed up
// again, so it is refused and told still.

namespace {

struct OwnBlockRow {
    const char* what;
    const char* block;      // the shed's pending block
    const char* gameScript; // data/game.script
    bool told;              // "seen b0" is not printed, and the refusal is told once
};

const OwnBlockRow kOwnBlockRows[] = {
    {"the block names its element", "  print seen e'shed:b0.name\n", "fun on_startup {\n}\n", false},
    {"the block calls a game function naming it", "  call &&hf\n", "fun hf {\n print seen e'shed:b0.name\n}\n",
     false},
    {"the block calls a hall function naming it", "  call &hall:seen\n", "fun on_startup {\n}\n", false},
    {"the block calls a game function calling its function", "  call &&hf\n", "fun hf {\n call &shed:seen\n}\n",
     true},
};

class OwnBlockInTeardown : public ::testing::TestWithParam<OwnBlockRow> {};

std::string ownBlockRowName(const ::testing::TestParamInfo<OwnBlockRow>& info) {
    return testNameOfRow(info.param.what);
}

} // namespace

TEST_P(OwnBlockInTeardown, ReadsItsOwnNamesThroughWhatItCalls) {
    const OwnBlockRow& row = GetParam();
    BubbleFixture game;
    writeTeardownScenes(game, {"the scenes, the shed's and hall's scripts replaced", "shed", "", false});
    game.game.writeScene("shed", "O b0:b0.png\nI b0.png\nW 8\nH 8\n",
                         std::string("init {\n print shed init\n after_fx 5 {\n") + row.block +
                             " }\n}\nfun seen {\n print seen e'shed:b0.name\n}\n");
    game.game.writeScene("hall", "O chest:chest.png\nI chest.png\nW 8\nH 8\n",
                         "init {\n print hall init\n}\nfun seen {\n print seen e'shed:b0.name\n}\n");
    game.game.base.write("data/game.script", row.gameScript);
    game.start(" print bubbleshooter init\n");
    HoScene& shed = game.game.scene("shed");
    HoContent& set = game.game.content();
    EXPECT_EQ(BubbleFixture::count(game.printed(), "shed init"), 1);
    KLog::clear();

    walkToScene(set, "room");
    const std::vector<std::string> lines = game.printed();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "seen b0"), row.told ? 0 : 1) << testing::PrintToString(lines);
    EXPECT_EQ(BubbleFixture::count(lines, "shed init"), 0) << "set up again inside its teardown";
    EXPECT_FALSE(shed.setUp);
    EXPECT_EQ(MiniGameFixture::logCount("Error"), row.told ? 1u : 0u) << KLog::contents();
    EXPECT_EQ(MiniGameFixture::logCount("function seen of scene shed gives nothing here: shed is being torn down"),
              row.told ? 1u : 0u)
        << KLog::contents();

    KLog::clear();
    game.game.scene("shed");
    EXPECT_TRUE(shed.setUp);
    EXPECT_EQ(BubbleFixture::count(game.printed(), "shed init"), 1);
    EXPECT_EQ(MiniGameFixture::logCount("Error"), 0u) << KLog::contents();
}

INSTANTIATE_TEST_SUITE_P(Rows, OwnBlockInTeardown, ::testing::ValuesIn(kOwnBlockRows), ownBlockRowName);
