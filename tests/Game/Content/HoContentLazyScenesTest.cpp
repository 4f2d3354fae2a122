/*
 * Checks when lazily loaded scenes are built and torn down, and what becomes of a script call that
 * points from one into another. Building a scene runs its init, so a printed init line marks each
 * set-up. A scene is set up when a call or a switch reaches it, and a teardown turns references
 * into it into placeholders that a later set-up or call resolves again.
 */
#include "ContentFixture.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Two lazy locations: the hall's "knock" calls the office's "open".
class LazyScenes : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.writeSet("lazy_load=1\nscenes.paths.gameplay=scenes/\n",
                         {"data/c/scenes/hall/hall", "data/c/scenes/hall/ho_attic/ho_attic",
                          "data/c/scenes/office/office", "data/c/scenes/garden/garden"});
        // Entering the garden tears down hall_ho_attic, the scene kept in the hall's own folder.
        fixture.write("data/c/unload_helper.cfg", "garden=hall_ho_attic\n");
        fixture.write("data/c/scenes/hall/hall.script",
                      "init {\n print hall init\n}\nfun knock {\n call office:open 1\n}\n");
        fixture.write("data/c/scenes/office/office.script",
                      "init {\n print office init\n}\nfun open %n {\n print office open %n\n}\n");
        fixture.startEngine();
        content = &fixture.current();
        hall = content->scenes().findScene("hall");
        office = content->scenes().findScene("office");
        // Lazy scenes can be found by name before they are set up, so both pointers are valid here
        // although no init has run.
        ASSERT_TRUE(hall && office && hall->lazy && office->lazy);
        fixture.printed();
    }

    // The call statement in the hall's "knock" (set up first).
    HoScriptCommand* callStatement() {
        HoScriptFunction* knock = hall->scriptContext()->findOrCreateFunction("knock");
        // Parameter 9 of the fun statement holds the body as a block. Its first command is the
        // call, and that command's parameter 0 is the reference to "open".
        return knock->funStatement->parameters[9].asBlock()->commands[0];
    }
    void knock() { hall->scriptContext()->findOrCreateFunction("knock")->call(true, nullptr); }

    ContentFixture fixture;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
    HoScene* office = nullptr;
};

} // namespace

TEST_F(LazyScenes, AReferenceIntoATornDownTreeWaitsAsAPlaceholderAndComesBackAtSetUp) {
    hall->setupTree();
    office->setupTree();
    // A C++ reference into the hall's tree, valid because the hall stays set up throughout; the
    // teardown and set-up of the office change this same value in place.
    EValue& reference = callStatement()->parameters[0];
    ASSERT_EQ(reference.asFunction(), office->scriptContext()->findOrCreateFunction("open"));

    office->teardown();
    EXPECT_EQ(reference.kind(), vtNumber);
    // The hall keeps one link for the reference that waits; it is dropped when the office comes
    // back.
    EXPECT_EQ(hall->referenceLinks()->count(), 1);

    office->setupTree();
    EXPECT_EQ(reference.asFunction(), office->scriptContext()->findOrCreateFunction("open"));
    // Having the function isn't enough: its body must be bound again too, or the call would have
    // nothing to run.
    EXPECT_NE(reference.asFunction()->funStatement, nullptr);
    EXPECT_EQ(hall->referenceLinks()->count(), 0);
}

TEST_F(LazyScenes, ACallSetsUpTheScenesItReaches) {
    // Only the caller is set up, so the first knock has to build the office itself: init prints
    // before "open" does.
    hall->setupTree();
    fixture.printed();
    EXPECT_FALSE(office->setUp);
    knock();
    EXPECT_EQ(fixture.printed(), (Lines{"office init", "office open 1"})) << "the office was never set up";

    knock();
    EXPECT_EQ(fixture.printed(), (Lines{"office open 1"}));

    office->teardown();
    ASSERT_EQ(callStatement()->parameters[0].kind(), vtNumber);
    knock();
    EXPECT_EQ(fixture.printed(), (Lines{"office init", "office open 1"})) << "the placeholder set it up again";
    EXPECT_NE(callStatement()->parameters[0].asFunction(), nullptr);
}

TEST_F(LazyScenes, ALocationIsSetUpAtItsFirstSwitchAndItsMarkedSceneGoesWhenTheMarkerIsEntered) {
    HoScene* attic = content->scenes().findScene("hall_ho_attic");
    HoScene* garden = content->scenes().findScene("garden");
    ASSERT_TRUE(attic && garden);
    EXPECT_FALSE(hall->setUp) << "nothing at start";
    auto enter = [this](HoScene* scene) {
        content->transition().gotoScene(scene, nullptr);
        // Runs the switch to its end, since set-up and teardown are checked after arrival; the
        // bound keeps a stuck transition from hanging the run.
        for (int i = 0; i < 1000 && content->transitionState != kTransitionNone; ++i)
            content->tick();
    };
    enter(hall);
    // Entering the hall builds the attic with it, which is what gives the garden's marker
    // something to tear down.
    EXPECT_TRUE(hall->setUp && attic->setUp);
    EXPECT_EQ(fixture.printed(), Lines{"hall init"});
    enter(garden);
    EXPECT_TRUE(garden->setUp);
    EXPECT_FALSE(attic->setUp) << "unload_helper.cfg marks it for the garden";
    EXPECT_TRUE(hall->setUp) << "not marked";
}

TEST_F(LazyScenes, ACleanReloadOfALocationNeverSetUpBuildsItOnce) {
    // Written after the start, yet it takes effect because the office hasn't been built. The task
    // is there so that building the tree twice would log a duplicate.
    fixture.write("data/c/scenes/office/office.script",
                  "init {\n print office init\n}\ntask desk {\n}\non enter {\n print office entered\n}\n");
    for (const char* how : {"goto_clean", "goto"}) {
        SCOPED_TRACE(how);
        walkToScene(*content, "hall");
        // The first round leaves the office set up, so it is torn down again to give the second
        // the same start. Standing in the hall first means it isn't the active scene.
        office->teardown();
        fixture.printed();
        // Emptied just before the switch, so that the two searches below cover this round alone.
        KLog::clear();
        fixture.runInScene(*hall, std::string(how) + " office");
        settleContent(*content);
        EXPECT_EQ(fixture.printed(), (Lines{"office init", "office entered"}));
        EXPECT_EQ(KLog::contents().find("Duplicate task"), std::string::npos) << KLog::contents();
        EXPECT_EQ(KLog::contents().find("includes itself"), std::string::npos) << KLog::contents();
    }
}
