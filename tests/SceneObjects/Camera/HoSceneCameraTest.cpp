/*
 * Checks how HoSceneCamera turns a placement, camera variables, zoom and shake into a view, and
 * that its point mappings, view bounds and quad test agree with that view. Zoom and bounce are set
 * on the camera first, then computeView derives the view, and only then are points mapped. The
 * helpers read the global screen size, so setScreen has to run before them. The last test sends
 * the same view through KRenderer and measures where a marker lands.
 */
#include "SceneObjects/Camera/HoSceneCamera.h"

#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "support/RenderTest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// The size and centre are separate globals, so they are set together to stay in step: 1024 x 768
// gives the centre (512, 384).
void setScreen(float width, float height) {
    screenWidth = width;
    screenHeight = height;
    screenCenterX = width / 2;
    screenCenterY = height / 2;
}

HoSceneCamera makeCamera(bool oldLogic) {
    HoSceneCamera camera;
    camera.init(nullptr);
    camera.oldLogic = oldLogic;
    return camera;
}

// A CAMERA element as bind makes it: the screen's size, at the screen centre.
HoCameraPlacement screenCamera() {
    // The screen globals are read at the time of the call, so a later setScreen does not change a
    // placement already made.
    HoCameraPlacement p;
    p.present = p.visible = true;
    p.absX = p.centerX = screenWidth / 2;
    p.absY = p.centerY = screenHeight / 2;
    p.baseWidth = screenWidth;
    p.baseHeight = screenHeight;
    return p;
}

struct RandomView {
    HoCameraPlacement placement;
    HoCameraVariables variables;
    float zoom, zoomCenterX, zoomCenterY;
};

// Draws a placement, variables and zoom from wide ranges, with about one camera in five hidden.
// Both scales are equal and at least 0.25, and the zoom and camera scale are at least 0.5, so the
// view never collapses and can be inverted.
RandomView randomView(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0, 1);
    RandomView v;
    HoCameraPlacement& p = v.placement;
    p = screenCamera();
    p.visible = unit(random) < 0.8f;
    p.absX = p.centerX = unit(random) * 2000 - 500;
    p.absY = p.centerY = unit(random) * 1600 - 400;
    p.absScaleX = p.absScaleY = 0.25f + unit(random) * 3;
    p.absAngle = unit(random) * 720 - 360;
    p.localAngle = unit(random) * 360 - 180;
    p.pivotX = unit(random);
    p.pivotY = unit(random);
    // Braced values are evaluated left to right, so these three draws take a fixed order and a
    // seed gives the same view again.
    v.variables = {unit(random) * 200 - 100, unit(random) * 200 - 100, 0.5f + unit(random) * 2};
    v.zoom = 0.5f + unit(random) * 2;
    v.zoomCenterX = unit(random) * screenWidth;
    v.zoomCenterY = unit(random) * screenHeight;
    return v;
}

// Takes the view by value because computeView may rewrite the placement it is given. The caller
// can then use one view for several cameras and still compare against the original numbers.
HoSceneCamera cameraFor(RandomView v, bool oldLogic) {
    HoSceneCamera camera = makeCamera(oldLogic);
    camera.zoom = v.zoom;
    camera.zoomCenterX = v.zoomCenterX;
    camera.zoomCenterY = v.zoomCenterY;
    camera.computeView(v.placement, v.variables);
    return camera;
}

class HoSceneCameraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }
    // The screen size is global state, so it is set again before each test, whereas the trig
    // tables are built once for the suite.
    void SetUp() override { setScreen(1024, 768); }
};

} // namespace

TEST_F(HoSceneCameraTest, screenToSceneInvertsTheViewUnderBothLogics) {
    std::mt19937 random(27);
    // Wider than the 1024 x 768 screen, so points off screen must survive the round trip too.
    std::uniform_real_distribution<float> point(-200, 1200);
    for (int i = 0; i < 200; ++i) {
        const RandomView v = randomView(random);
        for (bool oldLogic : {false, true}) {
            SCOPED_TRACE(testing::Message() << "placement " << i << (oldLogic ? " old" : " new"));
            const HoSceneCamera camera = cameraFor(v, oldLogic);
            const float px = point(random), py = point(random);
            float x = px, y = py;
            camera.sceneToScreen(x, y);
            camera.screenToScene(x, y);
            EXPECT_NEAR(x, px, 1e-3);
            EXPECT_NEAR(y, py, 1e-3);
        }
    }
}

// Where the general inverse meets the camera's own formulas: the new logic (uniform scale, no
// origin) and the old logic without camera variables.
TEST_F(HoSceneCameraTest, screenToSceneMatchesTheCameraFormulas) {
    std::mt19937 random(2115);
    std::uniform_real_distribution<float> point(0, 1024);
    const float xc = 512, yc = 384;
    for (int i = 0; i < 50; ++i) {
        RandomView v = randomView(random);
        const float sx = point(random), sy = point(random);
        {
            const HoSceneCamera camera = cameraFor(v, false);
            // The reference formula works in double, so that the 2e-3 tolerance is left for the
            // camera's float arithmetic. With angle 0, position 0 and inverseScaleX 2, screen x
            // 712 gives 200 / 2 + 512 = 612.
            const double phi = camera.angle * M_PI / 180;
            const double dx = sx - xc - camera.positionX, dy = sy - yc - camera.positionY;
            float x = sx, y = sy;
            camera.screenToScene(x, y);
            EXPECT_NEAR(x, (dx * std::cos(phi) - dy * std::sin(phi)) / camera.inverseScaleX + xc, 2e-3);
            EXPECT_NEAR(y, (dy * std::cos(phi) + dx * std::sin(phi)) / camera.inverseScaleY + yc, 2e-3);
        }
        v.variables = {};
        {
            v.zoom = 1; // a visible CAMERA, no zoom
            v.zoomCenterX = xc;
            v.zoomCenterY = yc;
            v.placement.visible = true;
            const HoSceneCamera camera = cameraFor(v, true);
            const HoCameraPlacement& p = v.placement;
            // Here the placement's scale multiplies instead of dividing, as a larger camera takes
            // in more of the scene. With scale 2, angle 0 and the camera at the screen centre,
            // screen x 612 gives 100 * 2 + 512 = 712.
            const double s = p.absScaleX, a = -p.localAngle * M_PI / 180;
            const double dx = (sx - xc) * s + p.centerX - xc, dy = (sy - yc) * s + p.centerY - yc;
            float x = sx, y = sy;
            camera.screenToScene(x, y);
            EXPECT_NEAR(x, dx * std::cos(a) + dy * std::sin(a) + xc, 2e-3);
            EXPECT_NEAR(y, yc + dy * std::cos(a) - dx * std::sin(a), 2e-3);
        }
        {
            // A hidden camera adds no placement of its own, which leaves the zoom. With zoom 1.5
            // and zoomCenterX 812, the middle of the screen shows scene x 300 / 1.5 + 512 = 712.
            v.placement.visible = false; // zoom only
            v.zoomCenterX = point(random);
            v.zoomCenterY = point(random);
            v.zoom = 1.5f;
            const HoSceneCamera camera = cameraFor(v, true);
            float x = sx, y = sy;
            camera.screenToScene(x, y);
            EXPECT_NEAR(x, (v.zoomCenterX - xc) / v.zoom + xc + (sx - xc) / v.zoom, 2e-3);
            EXPECT_NEAR(y, (v.zoomCenterY - yc) / v.zoom + yc + (sy - yc) / v.zoom, 2e-3);
        }
    }
}

TEST_F(HoSceneCameraTest, viewBoundsAreWhatTheScreenShows) {
    std::mt19937 random(3655);
    for (int i = 0; i < 50; ++i) {
        RandomView v = randomView(random);
        v.placement.pivotX = v.placement.pivotY = 0.5f;
        v.zoom = 1;
        v.zoomCenterX = 512;
        v.zoomCenterY = 384;
        v.variables = {};
        const HoSceneCamera camera = cameraFor(v, false);
        // Start beyond any corner so that the first one replaces both limits. The four screen
        // corners, mapped into the scene, may form a turned quad, and its enclosing box is what
        // viewBounds must hold.
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (std::array<float, 2> corner : {std::array{0.f, 0.f}, std::array{1024.f, 0.f},
                                            std::array{1024.f, 768.f}, std::array{0.f, 768.f}}) {
            camera.screenToScene(corner[0], corner[1]);
            for (int k = 0; k < 2; ++k)
                lo[k] = std::min(lo[k], corner[k]), hi[k] = std::max(hi[k], corner[k]);
        }
        // A small angle error shifts a corner in proportion to the view's size, so the tolerance
        // grows with the scale: 0.325 at the largest scale of 3.25.
        const float tolerance = 0.1f * v.placement.absScaleX; // the quad turns by table
        // The bounds are ordered lowest x, highest x, lowest y, highest y, so each axis takes a
        // neighbouring pair.
        EXPECT_NEAR(camera.viewBounds[0], lo[0], tolerance);
        EXPECT_NEAR(camera.viewBounds[1], hi[0], tolerance);
        EXPECT_NEAR(camera.viewBounds[2], lo[1], tolerance);
        EXPECT_NEAR(camera.viewBounds[3], hi[1], tolerance);
    }
}

TEST_F(HoSceneCameraTest, cameraScaleTwoHalvesTheCameraAndDoublesTheView) {
    HoSceneCamera camera = makeCamera(false);
    HoCameraPlacement p = screenCamera();
    // computeView writes the divided scale back into the placement: 1 / 2 = 0.5. The camera then
    // spans 1024 * 0.5 = 512 units, 256 on each side of the centre, while the scene appears twice
    // as large.
    camera.computeView(p, {0, 0, 2});
    EXPECT_FLOAT_EQ(p.absScaleX, 0.5f);
    EXPECT_FLOAT_EQ(p.absScaleY, 0.5f);
    EXPECT_FLOAT_EQ(camera.viewScale, 2);
    EXPECT_FLOAT_EQ(camera.viewBounds[0], 512 - 256);
    EXPECT_FLOAT_EQ(camera.viewBounds[1], 512 + 256);
    EXPECT_FLOAT_EQ(camera.viewBounds[2], 384 - 192);
    EXPECT_FLOAT_EQ(camera.viewBounds[3], 384 + 192);
    float x = 512, y = 384;
    camera.sceneToScreen(x, y);
    EXPECT_FLOAT_EQ(x, 512);
    EXPECT_FLOAT_EQ(y, 384);

    // The view ends at x = 768 and y = 576. Touching that corner still counts as visible, while
    // the last quad starts at x = 769 and also lies above the top bound of 192.
    const float inside[8] = {760, 570, 800, 570, 800, 600, 760, 600}; // corner (760, 570) inside
    const float touching[8] = {768, 576, 800, 576, 800, 600, 768, 600};
    const float outside[8] = {769, 100, 800, 100, 800, 120, 769, 120};
    EXPECT_TRUE(camera.isQuadVisible(inside));
    EXPECT_TRUE(camera.isQuadVisible(touching));
    EXPECT_FALSE(camera.isQuadVisible(outside));
}

TEST_F(HoSceneCameraTest, cameraVariablesMoveTheViewOnceUnderBothLogics) {
    for (bool oldLogic : {false, true}) {
        SCOPED_TRACE(oldLogic ? "old" : "new");
        HoSceneCamera camera = makeCamera(oldLogic);
        HoCameraPlacement p = screenCamera();
        // With the placement hidden, only the variables and the shake move the view.
        p.visible = false;
        camera.bounceX = 5;
        camera.bounceY = -7;
        camera.computeView(p, {100, 50, 1});
        // The camera looks 100 right and 50 down; the shake moves the camera under the new
        // logic and the scene under the old one.
        const float shake = oldLogic ? -1 : 1;
        // The point due at the screen centre is (617, 427) under the new logic and (607, 441)
        // under the old one. A shift applied twice or not at all would miss it.
        float x = 612 + 5 * shake, y = 434 - 7 * shake;
        camera.sceneToScreen(x, y);
        EXPECT_NEAR(x, 512, 1e-3);
        EXPECT_NEAR(y, 384, 1e-3);
    }
}

TEST_F(HoSceneCameraTest, bounceHoldsTheDampedShakeOnly) {
    HoSceneCamera camera = makeCamera(false);
    HoCameraBounceSettings settings;
    settings.yAmplitude = 10;
    settings.yDecay = 2;
    settings.yFrequency = 0; // no vertical bounce: left as it was
    settings.xAmplitude = 4;
    settings.xDecay = 1;
    settings.xFrequency = 2;
    camera.bounceY = 3;
    camera.bounce(0.125f, settings);
    EXPECT_FLOAT_EQ(camera.bounceY, 3);
    // The phase 2 * pi * 0.125 * 2 is a quarter turn, where the cosine is 0, so the horizontal
    // shake is due at about 0 here.
    EXPECT_NEAR(camera.bounceX, -4 * std::exp(-0.125) * std::cos(2 * M_PI * 0.125 * 2), 1e-5);

    settings.yFrequency = 1;
    camera.bounce(0.25f, settings);
    // The vertical shake uses the absolute sine, so it stays on one side of rest. At time 0.25 the
    // sine is 1 and the result is -10 * exp(-0.5), about -6.07.
    EXPECT_NEAR(camera.bounceY, -std::fabs(std::sin(2 * M_PI * 0.25)) * 10 * std::exp(-0.5), 1e-4);
}

// The renderer's view, set as the scene sets it, puts a scene point where sceneToScreen says.
class HoSceneCameraDrawTest : public RenderTest {};

TEST_F(HoSceneCameraDrawTest, aMarkerAtAScenePointLandsAtItsScreenPoint) {
    // Comes before randomView, which places its camera and zoom centre from the screen globals.
    setScreen(kSize, kSize);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0, 1);
    KGraphic solid;
    for (int i = 0; i < 200; ++i) {
        RandomView v = randomView(random);
        HoCameraPlacement& p = v.placement;
        // Replaces the wide ranges with ones that suit the small window. The values drawn inside
        // randomView are dropped but still advance the generator.
        p.absX = p.centerX = unit(random) * 64;
        p.absY = p.centerY = unit(random) * 64;
        p.absScaleX = p.absScaleY = 0.6f + unit(random);
        v.variables = {unit(random) * 20 - 10, unit(random) * 20 - 10, 0.7f + unit(random) * 0.6f};
        v.zoom = 0.8f + unit(random) * 0.4f;
        v.zoomCenterX = unit(random) * 64;
        v.zoomCenterY = unit(random) * 64;
        const bool oldLogic = i % 2;
        SCOPED_TRACE(testing::Message() << "placement " << i << (oldLogic ? " old" : " new"));
        const HoSceneCamera camera = cameraFor(v, oldLogic);
        // A scene point that shows on screen.
        float px = 4 + unit(random) * (kSize - 8), py = 4 + unit(random) * (kSize - 8);
        // Choosing the point on screen and mapping it back keeps the marker in the frame. The
        // margin of 4 pixels exceeds the 2.1 pixels that a turned 3 x 3 square reaches from its
        // centre.
        camera.screenToScene(px, py);
        float sx = px, sy = py;
        camera.sceneToScreen(sx, sy);
        clear(0, 0, 0);
        // The vertical offset changes sign on its way to the renderer; without that, vertical
        // shifts would go the wrong way.
        KRenderer::set2DView(camera.viewOffsetX, -camera.viewOffsetY, camera.viewAngle, camera.viewScale);
        const float half = 1.5f / camera.viewScale; // about 3 x 3 pixels, whatever the turn
        solid.fillRect(px - half, py - half, px + half, py + half, 1, 1, 1, 1);
        const std::vector<uint32_t> pixels = frame();
        KRenderer::reset2DView();
        double sumX = 0, sumY = 0, weight = 0;
        for (int k = 0; k < kSize * kSize; ++k) {
            // The marker is white on black, so one colour byte serves as coverage. Weighting pixel
            // centres by it gives the marker's middle: full columns 30 to 32 average to 31.5.
            const double w = pixels[size_t(k)] & 0xFF;
            sumX += w * (k % kSize + 0.5);
            sumY += w * (k / kSize + 0.5);
            weight += w;
        }
        // Stops before the division below if nothing was drawn.
        ASSERT_GT(weight, 0);
        EXPECT_NEAR(sumX / weight, sx, 1.0);
        EXPECT_NEAR(sumY / weight, sy, 1.0);
    }
}
