/*
 * Follows the scene tick from outside: how applySettings sets up the camera and its ignore anchor,
 * how a tick hangs elements under that anchor, in which order the steps run, and how the update
 * walk copes with a list that changes under it. A scene subclass logs camera offset and frame time
 * at each animation update, so the order can be read from the log. The walk tests plant an effect
 * that edits the list halfway through and then compare how often each element ticked.
 */
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "SceneHostFixture.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Records each animation update and what the camera and the frames showed at that moment.
class TickOrderScene : public HoScene {
public:
    using HoScene::HoScene;
    void updateAnimations(bool flaggedOnly) override {
        // Logged before the base call, so the entry shows the state the tracks start from. The
        // time reads -1 while nothing is watched.
        log.push_back(std::string(flaggedOnly ? "flagged" : "all") + " view " +
                      std::to_string(int(camera.viewOffsetX)) + " time " +
                      std::to_string(int(watched ? watched->currentTime : -1)));
        HoScene::updateAnimations(flaggedOnly);
    }
    ESceneElement* watched = nullptr;
    std::vector<std::string> log;
};

class SceneTick : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }
    void SetUp() override {
        // These are globals, set again before each test; the camera checks rely on the centre
        // being half the size.
        screenWidth = 1024;
        screenHeight = 768;
        screenCenterX = 512;
        screenCenterY = 384;
    }
    // Has to run before the scene's applySettings, where the camera logic is chosen.
    void useOldCamera() {
        host_.config = std::make_unique<HoConfiguration>();
        host_.config->parse("camera.force_old_logic=1\n");
    }
    ESceneElement* variableElement(HoScene& scene, const char* name) {
        HoSceneVariable* variable = scene.findVariable(name);
        return variable ? variable->value->asElement() : nullptr;
    }
    FakeSceneHost host_;
};

TEST_F(SceneTick, theNewCameraLogicMakesCameraAndItsIgnoreAnchor) {
    HoScene& scene = host_.addScene("room");
    addElement(scene, "door");
    scene.applySettings();

    ESceneElement* camera = scene.findElement("CAMERA");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(scene.camera.cameraElement, camera);
    EXPECT_EQ(variableElement(scene, "$CAMERA"), camera);
    EXPECT_EQ(camera->baseWidth, 1024);
    EXPECT_EQ(camera->baseHeight, 768);
    EXPECT_FLOAT_EQ(camera->x.number(), 512);
    EXPECT_FLOAT_EQ(camera->y.number(), 384);
    // A negative index means not listed: the camera belongs to the scene's elements but stays off
    // the update list, while its anchor is on it.
    EXPECT_LT(scene.updateList().indexOf(camera), 0);

    ESceneElement* anchor = scene.findElement("CAMERA_IGNORE");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(variableElement(scene, "$CAMERA_IGNORE"), anchor);
    EXPECT_EQ(anchor->parent, camera);
    EXPECT_TRUE(anchor->childrenFlipped);
    EXPECT_GE(scene.updateList().indexOf(anchor), 0);
    // At the identity view the anchor's corner is the screen's.
    EXPECT_FLOAT_EQ(anchor->transform.x.number(), 0);
    // The camera is centred and as large as the screen, so its corner is 512 - 1024 / 2 = 0 across
    // and 384 - 768 / 2 = 0 down.
    EXPECT_FLOAT_EQ(anchor->transform.y.number(), 0);
    EXPECT_FLOAT_EQ(scene.findVariable("#CAMERA_SCALE")->value->number(), 1);
    EXPECT_FLOAT_EQ(scene.camera.viewOffsetX, 0);
    EXPECT_FLOAT_EQ(scene.camera.viewScale, 1);
}

TEST_F(SceneTick, aCameraFromTheFileIsSizedAndTheOldLogicMakesNone) {
    HoScene& scene = host_.addScene("room");
    // Added before applySettings, which must adopt this element and fill in its size rather than
    // make a second camera; the count below checks that.
    ESceneElement& own = addElement(scene, "CAMERA");
    scene.applySettings();
    EXPECT_EQ(scene.camera.cameraElement, &own);
    EXPECT_EQ(own.baseWidth, 1024);
    int cameras = 0;
    for (ESceneElement* element : heldPointers(scene.elements()))
        cameras += element->name == own.name;
    EXPECT_EQ(cameras, 1);

    useOldCamera();
    HoScene& old = host_.addScene("old");
    old.applySettings();
    EXPECT_TRUE(old.camera.oldLogic);
    EXPECT_EQ(old.findElement("CAMERA"), nullptr);
    EXPECT_EQ(old.findElement("CAMERA_IGNORE"), nullptr);
    // The old logic still has its camera variables, just no elements behind them.
    ASSERT_NE(old.findVariable("#CAMERA_X"), nullptr);
}

TEST_F(SceneTick, readingIgnoreCameraHangsTheRootUnderTheAnchor) {
    HoScene& scene = host_.addScene("room");
    ESceneElement& panel = addElement(scene, "panel");
    ESceneElement& label = addElement(scene, "label");
    label.parentName = panel.name;
    panel.x.setNumber(100);
    panel.y.setNumber(50);
    scene.setupBackdrop();
    scene.applySettings();
    ESceneElement* anchor = scene.findElement("CAMERA_IGNORE");

    // Fetching the member is what raises the pending flag; the parents change later, in the tick.
    // The request comes from the label, but its topmost parent, the panel, is what gets hung under
    // the anchor, so the label keeps its place below the panel.
    label.getMember(gameNames().intern("ignore_camera"))->setNumber(1);
    EXPECT_TRUE(scene.camera.reparentPending);
    scene.tick();
    EXPECT_FALSE(scene.camera.reparentPending);
    EXPECT_EQ(panel.parent, anchor);
    EXPECT_EQ(label.parent, &panel);
    const auto& list = scene.updateList();
    EXPECT_LT(list.indexOf(anchor), list.indexOf(&panel));
    EXPECT_LT(list.indexOf(&panel), list.indexOf(&label));
    scene.updateAllAnimations();
    // The anchor's corner is at 0, 0 in this view, so the panel stays at 100, 50 after the move.
    EXPECT_FLOAT_EQ(panel.transform.x.number(), 100);
    EXPECT_FLOAT_EQ(panel.transform.y.number(), 50);

    // A parent cycle ends the walk: the elements stay as they are.
    ESceneElement& a = addElement(scene, "loop_a");
    ESceneElement& b = addElement(scene, "loop_b");
    a.parent = &b;
    b.parent = &a;
    a.getMember(gameNames().intern("ignore_camera"))->setNumber(1);
    scene.tick();
    EXPECT_EQ(a.parent, &b);
    EXPECT_EQ(b.parent, &a);
}

TEST_F(SceneTick, theTickRunsItsStepsInOrder) {
    TickOrderScene scene(&host_);
    ESceneElement& runner = addElement(scene, "runner");
    ESceneElement& near = addElement(scene, "near");
    scene.watched = &runner;
    // Time starts at -100 and moves by 1 a tick. It reads -99 in all three entries from
    // applySettings, because the closing full update does not step the frames, and -98 after the
    // next tick.
    runner.animateFrames(1, -100, 100, true, nullptr);
    scene.setupBackdrop();
    scene.applySettings();
    // applySettings: one tick (the pending full update, then the flagged one), then a full update.
    ASSERT_EQ(scene.log.size(), 3u);
    EXPECT_EQ(scene.log[0], "all view 0 time -99");
    EXPECT_EQ(scene.log[1], "flagged view 0 time -99");
    EXPECT_EQ(scene.log[2], "all view 0 time -99");

    // The frames step and the camera moves before the tracks; the sort follows the updates.
    scene.log.clear();
    // Moving the camera to 30 shifts the view by -30. The log entry already holds that offset,
    // which places the camera step before the animation update.
    scene.findVariable("#CAMERA_X")->value->setNumber(30);
    // The lower z must bring this element ahead of the runner, which was added first.
    near.getMember(gameNames().intern("z"))->setNumber(-5);
    const int before = scene.tickCounter;
    scene.tick();
    EXPECT_EQ(scene.tickCounter, before + 1);
    ASSERT_EQ(scene.log.size(), 1u);
    EXPECT_EQ(scene.log[0], "flagged view -30 time -98");
    EXPECT_EQ(scene.elements()[0], &near);
}

// Runs its code at its element's first effect step, as a companion's end or a fade's block
// would in the middle of the tick's walk.
class StepOnce : public HoEffect {
public:
    StepOnce(ESceneElement* element, std::function<void()> code) : HoEffect(element, 0), code_(std::move(code)) {}
    void step() override {
        // The code is moved to a local before it runs, so it stays alive through the call even if
        // it changes the element or its effects. A second step finds nothing to run.
        if (std::function<void()> code = std::move(code_)) {
            // A moved-from std::function is valid but unspecified, so it is emptied explicitly.
            code_ = nullptr;
            code();
        }
    }

private:
    std::function<void()> code_;
};

// a, b and c on the update list; b's step changes the list as the row says.
struct TickWalkRow {
    const char* what;
    const char* step;  // "reorder x", "remove x", "append", "copy a"
    // Given in the order the elements were added, not in list order, so a reorder does not shuffle
    // the numbers.
    const char* ticks; // the ticks of a, b, c (and the new one) in one walk
};

const TickWalkRow kTickWalkRows[] = {
    {"b moves a, ticked before it, to the end of the list", "reorder a", "1 1 1"},
    {"b takes a, ticked before it, off the scene's lists", "remove a", "1 1 1"},
    {"b moves itself to the end of the list, before c ticks", "reorder b", "1 1 1"},
    {"control: b moves c, not ticked yet, to the end of the list", "reorder c", "1 1 1"},
    {"b lists a new element d: it ticks in the same walk", "append", "1 1 1 1"},
    {"b lists a copy of a, which ticked already: the copy ticks too", "copy a", "1 1 1 1"},
};

class TickWalk : public SceneTick, public ::testing::WithParamInterface<TickWalkRow> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace;
// failures then print the sentence instead of raw bytes.
void PrintTo(const TickWalkRow& row, std::ostream* out) {
    *out << row.what;
}

TEST_P(TickWalk, EveryElementListedWhenTheWalkBeganTicksOnce) {
    HoScene& scene = host_.addScene("room");
    std::vector<ESceneElement*> ticking;
    auto listed = [&scene, &ticking](ESceneElement& element) {
        // A long fade counts the element's ticks in fadeCounter.
        element.fadeLength = 1000;
        // Starting from 0 with a length of 1000, the counter cannot reach the fade's end in one
        // walk, so it equals the number of ticks.
        element.fadeCounter = 0;
        scene.appendToUpdateList(&element);
        ticking.push_back(&element);
    };
    for (const char* name : {"a", "b", "c"})
        listed(addElement(scene, name));
    ESceneElement& a = *ticking[0];
    const std::string step = GetParam().step;
    // Maps a letter to its place in the vector: 'c' - 'a' = 2 gives the third element.
    auto named = [&ticking](char name) { return ticking[size_t(name - 'a')]; };
    // Hung on the second element, so the list changes when the first has ticked and the third has
    // not.
    ticking[1]->effects.append(new StepOnce(ticking[1], [&] {
        if (step.rfind("reorder ", 0) == 0)
            scene.reorderElementTree(named(step.back()));
        else if (step == "remove a")
            scene.removeElement(&a);
        else if (step == "append")
            listed(addElement(scene, "d"));
        else if (ESceneElement* copy = scene.cloneElement(&a, "a_copy")) {
            // The source has ticked by now, so its count is cleared on the copy; the 1 expected at
            // the end is then the copy's own tick.
            copy->fadeCounter = 0;
            ticking.push_back(copy);
        }
    }));
    // A single walk: a 0 in the result means an element was skipped, a 2 that it ticked twice.
    scene.updateElements();
    std::string ticks;
    for (const ESceneElement* element : ticking)
        ticks += (ticks.empty() ? "" : " ") + std::to_string(element->fadeCounter);
    EXPECT_EQ(ticks, GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Rows, TickWalk, ::testing::ValuesIn(kTickWalkRows), [](const auto& info) {
    // Test names may not contain spaces, so "reorder a" becomes "reorder_a". The steps must differ
    // from row to row, since test names have to be unique.
    std::string name = info.param.step;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
});

} // namespace
