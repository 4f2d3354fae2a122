#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records each animation update and what the camera and the frames showed at that moment.
class TickOrderScene : public HoScene {
public:
    using HoScene::HoScene;
    void updateAnimations(bool flaggedOnly) override {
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
        screenWidth = 1024;
        screenHeight = 768;
        screenCenterX = 512;
        screenCenterY = 384;
    }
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
    EXPECT_LT(scene.updateList().indexOf(camera), 0);

    ESceneElement* anchor = scene.findElement("CAMERA_IGNORE");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(variableElement(scene, "$CAMERA_IGNORE"), anchor);
    EXPECT_EQ(anchor->parent, camera);
    EXPECT_TRUE(anchor->childrenFlipped);
    EXPECT_GE(scene.updateList().indexOf(anchor), 0);
    // At the identity view the anchor's corner is the screen's.
    EXPECT_FLOAT_EQ(anchor->transform.x.number(), 0);
    EXPECT_FLOAT_EQ(anchor->transform.y.number(), 0);
    EXPECT_FLOAT_EQ(scene.findVariable("#CAMERA_SCALE")->value->number(), 1);
    EXPECT_FLOAT_EQ(scene.camera.viewOffsetX, 0);
    EXPECT_FLOAT_EQ(scene.camera.viewScale, 1);
}

TEST_F(SceneTick, aCameraFromTheFileIsSizedAndTheOldLogicMakesNone) {
    HoScene& scene = host_.addScene("room");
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
    scene.findVariable("#CAMERA_X")->value->setNumber(30);
    near.getMember(gameNames().intern("z"))->setNumber(-5);
    const int before = scene.tickCounter;
    scene.tick();
    EXPECT_EQ(scene.tickCounter, before + 1);
    ASSERT_EQ(scene.log.size(), 1u);
    EXPECT_EQ(scene.log[0], "flagged view -30 time -98");
    EXPECT_EQ(scene.elements()[0], &near);
}

} // namespace
