/*
 * Checks how a content set moves from one scene to the next: a fade-out, a switch, a fade-in and
 * back to idle, with the state, the step counts, the brightness and the printed script hooks
 * compared at each stage. TransitionTest writes a small game to disk, starts the engine and
 * settles in the hall, so its tests begin idle. A test then asks for a goto and either calls tick
 * for the whole content or updateTransition for the state machine alone, which makes steps
 * countable. The ContentStart tests build their own game because they look at the start itself and
 * at whole frames. The numbers work out at 100 ticks to a second.
 */
#include "ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three gameplay locations, a linked pair and a transition scene; each prints its hooks.
class TransitionTest : public ::testing::Test {
protected:
    // The files must be written before startEngine, and the scene pointers can be looked up only
    // after it.
    void SetUp() override {
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "scenes.paths.gameplay=scenes/\nscenes.transition.camera_zoom=0\n" + extraConfig());
        std::string list;
        for (const char* scene : {"hall", "garden", "attic", "cellar"}) {
            // An entry is the script's path without its extension; the scene is later found by the
            // last part, so data/c/scenes/hall/hall is "hall".
            list += std::string("data/c/scenes/") + scene + "/" + scene + "\n";
            std::string script;
            for (const char* hook : {"leaving", "leave", "enter", "entered"})
                script += std::string("on ") + hook + " {\n print " + scene + " " + hook + "\n}\n";
            fixture.write(std::string("data/c/scenes/") + scene + "/" + scene + ".script", script);
        }
        list += "data/c/common/loading/loading\n";
        // Half a second is 50 ticks. It plays a part only in the tests that put this scene into
        // ##transition_scene or update the content fade by hand.
        fixture.write("data/c/common/loading/loading.script", "init {\n set #transition_scene_time 0.5\n}\n");
        fixture.write("data/c/scenes.cfg", list);
        fixture.startEngine();
        content = &fixture.current();
        hall = content->scenes().findScene("hall");
        garden = content->scenes().findScene("garden");
        // A fatal failure in SetUp keeps the test body from running, so the tests use both
        // pointers unchecked.
        ASSERT_NE(hall, nullptr);
        ASSERT_NE(garden, nullptr);
        // Makes the hall the main scene and plays its transition out, so that a test's first goto
        // has a scene to fade out from.
        content->transition().gotoScene(hall, nullptr);
        runUntilIdle();
        // Reading the output also drops it, so the hall's own enter hooks do not show up in what a
        // test compares.
        fixture.printed();
    }

    virtual std::string extraConfig() { return ""; }

    // Ticks until the transition is over; the number of ticks it took.
    int runUntilIdle(int limit = 1000) {
        // At least one tick runs even when the state is idle already. Reaching the limit is no
        // failure here; a caller sees it only in the state or the count.
        int ticks = 0;
        do {
            content->tick();
            ++ticks;
        } while (content->transitionState != kTransitionNone && ticks < limit);
        return ticks;
    }

    // Creates the variable when the scene has none, so a test can set a name its script never
    // mentions.
    void setNumber(HoScene* scene, const char* name, float value) {
        scene->findOrCreateVariable(name)->value->setNumber(value);
    }

    // Owns the running game; the three pointers below only borrow from it and are filled in by
    // SetUp.
    ContentFixture fixture;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
    HoScene* garden = nullptr;
};

} // namespace

TEST_F(TransitionTest, HooksComeInTheirOrder) {
    EXPECT_EQ(content->scenes().mainScene(), hall);
    EXPECT_FLOAT_EQ(content->fadeAlpha, 1);
    content->transition().gotoScene(garden, nullptr);
    runUntilIdle();
    // The whole output is compared, so a hook that runs twice, or one from the attic or cellar,
    // fails as well.
    std::vector<std::string> expected = {"hall leaving", "hall leave", "garden enter", "garden entered"};
    EXPECT_EQ(fixture.printed(), expected);
    EXPECT_EQ(content->scenes().mainScene(), garden);
    EXPECT_EQ(content->scenes().activeScene(), garden);
}

TEST_F(TransitionTest, ScriptsReadTheTransitionState) {
    HoScriptContext* context = hall->scriptContext();
    // The probe joins the hall's own script. It is bound once and then run by hand before each
    // tick, also after the hall has been left.
    context->parseText("init {\n get_scene_state $state\n}\n", context->topBlock(), "probe", false);
    context->bind();
    std::vector<int> seen;
    content->transition().gotoScene(garden, nullptr);
    for (int tick = 0; tick < 400 && (seen.empty() || seen.back() != kTransitionNone); ++tick) {
        context->runInit();
        const int state = static_cast<int>(context->findOrCreateVariable("$state")->value->number());
        EXPECT_EQ(state, content->transitionState);
        // Only changes are kept, so the many ticks of a fade make one entry, and a state that came
        // back later would make a second.
        if (seen.empty() || seen.back() != state)
            seen.push_back(state);
        content->tick();
    }
    EXPECT_EQ(seen, (std::vector<int>{kTransitionFadeOut, kTransitionSwitch, kTransitionFadeIn, kTransitionNone}));
}

TEST_F(TransitionTest, CloseTimeGivesTheFadeOutTicks) {
    const struct {
        // The time in seconds and the updates it should take: 0.25 gives 25 and 0.5 gives 50,
        // while zero and a negative time still take one.
        float closeTime;
        int steps;
    } cases[] = {{0.25f, 25}, {0, 1}, {-2, 1}, {0.5f, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeTime);
        // The time is set on the scene being left. The main scene alternates from case to case, so
        // it is looked up afresh.
        setNumber(content->scenes().mainScene(), "#close_time", c.closeTime);
        HoScene* target = content->scenes().mainScene() == hall ? garden : hall;
        content->transition().gotoScene(target, nullptr);
        int steps = 0;
        while (content->transitionState == kTransitionFadeOut && steps < 1000) {
            content->transition().updateTransition(); // the state machine alone: no busy ticks in between
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        // Finishes the switch and fade-in, so the next case starts idle with this target as its
        // main scene.
        runUntilIdle();
    }
}

TEST_F(TransitionTest, AGotoDuringTheFadeInStartsFromItsBrightness) {
    content->transition().gotoScene(garden, nullptr);
    while (content->transitionState != kTransitionFadeIn)
        content->transition().updateTransition();
    // With that first step, 24 more make 25 of the 50 fade-in steps, hence the brightness of 0.5.
    for (int i = 0; i < 24; ++i) // the switch ran the first step
        content->transition().updateTransition();
    EXPECT_FLOAT_EQ(content->fadeAlpha, 0.5f);
    content->transition().gotoScene(hall, nullptr);
    EXPECT_EQ(content->transitionState, kTransitionFadeOut);
    EXPECT_EQ(content->transition().elapsed(), content->transition().total() - 1);
    content->transition().updateTransition();
    EXPECT_EQ(content->transitionState, kTransitionSwitch) << "ends in the next tick";
}

TEST_F(TransitionTest, AGotoToThePendingTargetDoesNotRestart) {
    content->transition().gotoScene(garden, nullptr);
    for (int i = 0; i < 10; ++i)
        content->transition().updateTransition();
    // Ten steps in, a restarted fade-out would show as a different count; the refused close-up
    // must not disturb it either.
    int elapsed = content->transition().elapsed();
    content->miniScenes().openMiniScene(content->scenes().findScene("attic"), nullptr, false);
    EXPECT_TRUE(content->miniScenes().bottom().empty()) << "ignored during a fade-out";
    content->transition().gotoScene(garden, nullptr);
    EXPECT_EQ(content->transition().elapsed(), elapsed);
}

TEST_F(TransitionTest, ALinkedSceneCrossFadesWithoutDarkening) {
    hall->fadeToScene = garden;
    content->transition().gotoScene(garden, nullptr);
    // Starts at full brightness and keeps the darkest value seen during the fade-out.
    float lowest = 1;
    while (content->transitionState == kTransitionFadeOut) {
        content->transition().updateTransition();
        lowest = std::min(lowest, content->fadeAlpha);
    }
    EXPECT_GT(lowest, 0) << "alpha keeps its value through the fade-out";
    content->tick(); // the switch: enter, then at once the end of the fade-in
    EXPECT_EQ(content->transitionState, kTransitionNone);
    EXPECT_FLOAT_EQ(content->fadeAlpha, 1);
    std::vector<std::string> printed = fixture.printed();
    // The slice below steps back two entries from the end, which is valid only with two or more
    // lines.
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(printed.end() - 2, printed.end()),
              (std::vector<std::string>{"garden enter", "garden entered"}));
}

TEST_F(TransitionTest, TheTransitionSceneMakesEverySwitchWait) {
    content->scenes().gameScene()->findOrCreateVariable("##transition_scene")->value->setScene(content->scenes().findScene("loading"));
    // The second round goes back to the hall and shows that the wait starts anew instead of
    // counting as already served.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        content->transition().gotoScene(round == 0 ? garden : hall, nullptr);
        while (content->transitionState == kTransitionFadeOut)
            content->transition().updateTransition();
        int waiting = 0;
        while (content->transitionState == kTransitionSwitch && waiting < 1000) {
            content->transition().updateTransition();
            // The update that leaves the switch state is counted too: 51 that stay in it and one
            // that leaves make 52. The cap turns an endless wait into a failed count.
            ++waiting;
        }
        EXPECT_EQ(waiting, 52) << "51 waiting ticks, the switch in the 52nd";
        EXPECT_EQ(content->transition().elapsed(), 1) << "the switch tick also ran the first fade-in step";
        runUntilIdle();
    }
}

TEST_F(TransitionTest, AContentFadeOfNoTimeEndsAtOnce) {
    HoScene* loading = content->scenes().findScene("loading");
    content->scenes().gameScene()->findOrCreateVariable("##transition_scene")->value->setScene(loading);
    for (float seconds : {0.0f, -1.0f}) {
        setNumber(loading, "#transition_scene_time", seconds);
        // The state is set directly, without a goto, so the content fade is tested alone.
        content->transitionState = kTransitionContentChange;
        content->fadeAlpha = 1;
        content->transition().updateTransition();
        EXPECT_EQ(content->transitionState, kTransitionNone);
        // This comparison also fails on a value that is not a number, as a division by a zero
        // length could give.
        EXPECT_FLOAT_EQ(content->fadeAlpha, 1);
    }
    setNumber(loading, "#transition_scene_time", 0.5f);
    content->transitionState = kTransitionContentChange;
    content->fadeAlpha = 1;
    int ticks = 0;
    while (content->transitionState == kTransitionContentChange && ticks < 1000) {
        content->transition().updateTransition();
        ++ticks;
    }
    EXPECT_EQ(ticks, 50);
}

TEST(ContentStart, AnUnknownStartSceneLeavesNoMainSceneUntilAGoto) {
    ContentFixture fixture;
    fixture.write("data/content.cfg", "main=c\n");
    fixture.write("data/game.cfg", "startup=no_such_scene\n");
    fixture.write("data/c/scenes.cfg", "data/c/scenes/hall/hall\n");
    fixture.startEngine();
    HoContent& content = fixture.current();
    int ticks = 0;
    // The state is checked before each tick, so the count is exactly the ticks the start needed.
    for (; ticks < 100 && content.transitionState != kTransitionNone; ++ticks)
        content.tick();
    EXPECT_EQ(content.scenes().mainScene(), nullptr);
    EXPECT_EQ(ticks, 51) << "the switch, then a fade-in of 50 ticks";
    content.transition().gotoScene(content.scenes().findScene("hall"), nullptr);
    EXPECT_EQ(content.transitionState, kTransitionSwitch) << "no fade-out without a main scene";
    content.tick();
    EXPECT_EQ(content.scenes().mainScene(), content.scenes().findScene("hall"));
}

TEST(ContentStart, AfterASwitchTheNextFrameRunsOneTick) {
    ContentFixture fixture;
    fixture.write("data/content.cfg", "main=c\nbonus=c\n");
    fixture.write("data/game.cfg", "startup=hall\n");
    fixture.write("data/c/scenes.cfg", "data/c/scenes/hall/hall\n");
    HoEngine& engine = fixture.startEngine();
    HoContent& content = fixture.current();
    fixture.frame(200); // the first frame is forced to one tick: the switch
    EXPECT_EQ(content.tickState().ticks(), 1);
    EXPECT_EQ(content.scenes().mainScene(), content.scenes().findScene("hall"));
    fixture.frame(3);
    EXPECT_EQ(content.tickState().ticks(), 2) << "the switch forced one tick again";
    // Nothing forces this frame, so all three of its ticks run: 2 + 3 = 5.
    fixture.frame(3);
    EXPECT_EQ(content.tickState().ticks(), 5);

    // A set waits: reaching the switch state ends the frame's ticks.
    engine.startContentThread("bonus");
    engine.joinContentThread();
    // The hall is the main scene already, yet a goto to it still runs a fade-out.
    content.transition().gotoScene(content.scenes().findScene("hall"), nullptr);
    // The fade-out up to its last step, so the next tick reaches the switch.
    for (int i = 0; i < 100 && content.transition().elapsed() < content.transition().total() - 1; ++i)
        content.transition().updateTransition();
    int before = content.tickState().ticks();
    fixture.frame(20);
    EXPECT_LT(content.tickState().ticks() - before, 20);
    // The state stays at the switch after the frame, because the ticks left over are not used to
    // go on.
    EXPECT_EQ(content.transitionState, kTransitionSwitch);
}
