#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Effects/Transform/HoEffectRotate.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "support/RenderTest.h"

#include <gtest/gtest.h>

namespace {

class EffectClip : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buildTrigTables();
        screenWidth = screenHeight = float(kSize);
        screenCenterX = screenCenterY = float(kSize) / 2;
    }
    // Fills the whole window white in screen units.
    void fillWindow() {
        KRenderer::reset2DView();
        solid_.fillRect(0, 0, float(kSize), float(kSize), 1, 1, 1, 1);
    }
    static bool white(int x, int y) { return (pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }

    KGraphic solid_;
};

} // namespace

TEST_F(EffectClip, TheClipIsTheCropElementsBoxOnScreenAndGoesBackAfterwards) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("room");
    ESceneElement& element = addElement(scene, "rope");
    ESceneElement& crop = addElement(scene, "crop");
    element.cropElement = &crop;
    // A 10 x 6 box about the screen centre, under a camera that zooms 2 and turns 30 degrees:
    // on screen its bounding box spans 11.66 to each side in x and 10.2 in y.
    crop.transform.x.setNumber(32);
    crop.transform.y.setNumber(32);
    crop.transform.width.setNumber(10);
    crop.transform.height.setNumber(6);
    scene.camera.init(&scene);
    scene.camera.viewScale = 2;
    scene.camera.viewAngle = 30;

    KRenderer::setClipRect(true, 0, 0, 10, 10);
    HoEffectRotate effect(&element, 0, 1);
    ASSERT_TRUE(effect.beginClip(nullptr));
    fillWindow();
    const struct {
        int x, y;
        bool inside;
    } probes[] = {
        {32, 32, true}, {22, 32, true}, {42, 32, true}, {32, 23, true}, {32, 41, true},
        {18, 32, false}, {45, 32, false}, {32, 19, false}, {32, 44, false}, {5, 5, false},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(white(probe.x, probe.y), probe.inside) << probe.x << ", " << probe.y;

    // The clip set before comes back.
    effect.endClip();
    bool enabled = false;
    float rect[4];
    KRenderer::getClipRect(enabled, rect);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(rect[2], 10);
    clear(0, 0, 0);
    fillWindow();
    EXPECT_TRUE(white(5, 5));
    EXPECT_FALSE(white(32, 32));
    KRenderer::setClipRect(false, 0, 0, 0, 0);

    // Without a crop element nothing changes.
    element.cropElement = nullptr;
    EXPECT_FALSE(effect.beginClip(nullptr));
}
