#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Effects/Drawn/HoEffectShine.h"
#include "SceneObjects/Effects/Transform/HoEffectMove.h"
#include "SceneObjects/Effects/Transform/HoEffectRotate.h"
#include "SceneObjects/Effects/Transform/HoEffectRotateAround.h"
#include "SceneObjects/Effects/Transform/HoEffectRotateTo.h"
#include "SceneObjects/Effects/Transform/HoEffectWobble.h"
#include "SceneObjects/Effects/Transform/HoEffectWobbleOnce.h"
#include "SceneObjects/Effects/Values/HoEffectHover.h"
#include "SceneObjects/Effects/Values/HoEffectTick.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Motion : ::testing::Test {
    FakeSceneHost host;
    HoScene& scene = host.addScene("room");
    ESceneElement& element = addElement(scene, "lamp");

    void SetUp() override { buildTrigTables(); }

    // Steps the element's effects until the list is empty (at most limit updates); the
    // forced angle and position are copied into the cells as the element's update does.
    int run(HoEffect* effect, int limit = 10000) {
        element.effects.append(effect);
        int updates = 0;
        while (element.effects.count() > 0 && updates < limit) {
            element.updateEffects();
            if (element.forcedAngle)
                element.angle.setNumber(element.forcedAngleValue);
            if (element.forcedPosition) {
                element.x.setNumber(element.forcedX);
                element.y.setNumber(element.forcedY);
            }
            ++updates;
        }
        return updates;
    }
};

} // namespace

TEST_F(Motion, AMoveFollowsTheChordOrPassesTheBentMiddle) {
    // Bend 0: every step lies on the chord from (0, 0) to (100, 50).
    auto* straight = new HoEffectMove(0, &element, 100, 50, 0.1f);
    element.effects.append(straight);
    for (int i = 0; i < 10; ++i) {
        element.updateEffects();
        EXPECT_NEAR(element.y.number(), element.x.number() / 2, 1e-3);
    }
    EXPECT_TRUE(element.forcedPosition);
    EXPECT_EQ(element.x.number(), 100);
    EXPECT_EQ(element.y.number(), 50);
    EXPECT_EQ(element.forcedX, 100);
    element.effects.removeAll();

    // Bend 30 from (0, 0) to (100, 0): the middle step is 30 above the chord's middle.
    element.x.setNumber(0);
    element.y.setNumber(0);
    auto* bent = new HoEffectMove(30, &element, 100, 0, 1);
    element.effects.append(bent);
    for (int i = 0; i < 50; ++i)
        element.updateEffects();
    EXPECT_NEAR(element.x.number(), 50, 1e-3);
    EXPECT_NEAR(element.y.number(), -30, 1e-3);
}

TEST_F(Motion, TurnsLandOnTheirTargets) {
    struct Row {
        const char* name;
        float start;
        std::function<HoEffect*(ESceneElement*)> make;
        float end;
        int updates; // until the list is empty
    } rows[] = {
        {"rotate by 90 in 1 s", 10, [](ESceneElement* e) { return new HoEffectRotate(e, 90, 1); }, 100, 101},
        {"350 to 10 upward", 350, [](ESceneElement* e) { return new HoEffectRotateTo(e, 10, false, 0.2f); }, 370, 21},
        {"350 to 10 downward", 350, [](ESceneElement* e) { return new HoEffectRotateTo(e, 10, true, 0.2f); }, 10, 21},
        {"to 370 means to 10", 0, [](ESceneElement* e) { return new HoEffectRotateTo(e, 370, false, 0.1f); }, 10, 11},
        // Shorter than one step: the finishing step writes the target.
        {"rotate in 0.005 s", 0, [](ESceneElement* e) { return new HoEffectRotate(e, 45, 0.005f); }, 45, 2},
        {"rotate in 0.01 s", 0, [](ESceneElement* e) { return new HoEffectRotate(e, 45, 0.01f); }, 45, 2},
        {"rotate-to in 0.005 s", 350, [](ESceneElement* e) { return new HoEffectRotateTo(e, 10, true, 0.005f); }, 10, 2},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        element.angle.setNumber(row.start);
        element.forcedAngle = false;
        EXPECT_EQ(run(row.make(&element)), row.updates);
        EXPECT_NEAR(element.angle.number(), row.end, 1e-3);
    }
}

TEST_F(Motion, ARotateAroundEndsOnItsEndPoint) {
    // A quarter turn about (0, 0) from (10, 0) in 0.5 s; the element turns too.
    element.x.setNumber(10);
    element.y.setNumber(0);
    element.angle.setNumber(0);
    auto* orbit = new HoEffectRotateAround(0, 0, &element, 90, 1, 0.5f);
    EXPECT_EQ(element.forcedAngleValue, -90);
    run(orbit);
    EXPECT_NEAR(element.x.number(), 0, 1e-3);
    EXPECT_NEAR(element.y.number(), 10, 1e-3);
    EXPECT_NEAR(element.angle.number(), -90, 1e-3);

    // By 0 degrees: finished at the first step, on the start point.
    element.effects.append(new HoEffectRotateAround(5, 5, &element, 0, 0, 1));
    element.updateEffects();
    EXPECT_TRUE(element.effects.at(0)->finished);
    EXPECT_NEAR(element.x.number(), 0, 1e-3);
    EXPECT_NEAR(element.y.number(), 10, 1e-3);
    element.effects.removeAll();

    // Shorter than one step: straight onto the end point, finite.
    run(new HoEffectRotateAround(0, 0, &element, -90, 1, 0.005f));
    EXPECT_NEAR(element.x.number(), 10, 1e-3);
    EXPECT_NEAR(element.y.number(), 0, 1e-3);
    EXPECT_TRUE(std::isfinite(element.angle.number()));
}

TEST_F(Motion, RampsReachTheirTargetsExactly) {
    EValue cell;
    cell.setNumber(2);
    EXPECT_EQ(run(new HoEffectTick(&element, {&cell, ELifetimes::kForever}, 7, 0.3f)), 31);
    EXPECT_EQ(cell.number(), 7);
    // Shorter than one step, or no time: one step to the target.
    for (float time : {0.005f, 0.0f, -1.0f}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(run(new HoEffectTick(&element, {&cell, ELifetimes::kForever}, -3, time)), 2);
        EXPECT_EQ(cell.number(), -3);
        cell.setNumber(7);
    }
    // A cell that is not a number: finished at once, untouched.
    cell.setText("seven");
    auto* text = new HoEffectTick(&element, {&cell, ELifetimes::kForever}, 1, 1);
    EXPECT_TRUE(text->finished);
    delete text;
    // A cell of another scene cleared since: left alone, and the ramp ends.
    ELifetime hall;
    cell.setNumber(2);
    auto* late = new HoEffectTick(&element, {&cell, hall.stamp()}, 9, 1);
    hall.renew();
    late->step();
    EXPECT_TRUE(late->finished);
    EXPECT_EQ(cell.number(), 2);
    delete late;

    // Hover: in to 1.5 targets 1; already there finishes at once; out goes to 0.
    element.highlight.setNumber(0);
    auto* in = new HoEffectHover(&element, true, true, 1.5f, 0.005f);
    EXPECT_EQ(in->target, 1);
    run(in);
    EXPECT_EQ(element.highlight.number(), 1);
    EXPECT_GE(host.activity, 1);
    auto* again = new HoEffectHover(&element, true, false, 1, 1);
    EXPECT_TRUE(again->finished);
    delete again;
    run(new HoEffectHover(&element, false, false, 0, 0.1f));
    EXPECT_EQ(element.highlight.number(), 0);
    auto* partial = new HoEffectHover(&element, true, false, -0.5f, 1);
    EXPECT_EQ(partial->target, -0.5f);
    delete partial;
}

TEST_F(Motion, AWobbleBreathesWidthFirstThenHeight) {
    element.baseWidth = 10;
    element.baseHeight = 20;
    element.effects.append(new HoEffectWobble(&element, 1, 2));
    float widths[6], heights[6];
    for (int i = 0; i < 6; ++i) {
        element.updateEffects();
        widths[i] = element.baseWidth;
        heights[i] = element.baseHeight;
    }
    const float expectedWidths[6] = {11, 12, 12, 12, 12, 11};
    const float expectedHeights[6] = {20, 20, 21, 22, 22, 22};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(widths[i], expectedWidths[i]) << i;
        EXPECT_EQ(heights[i], expectedHeights[i]) << i;
    }
    // Paused while the element is transparent; it never finishes by itself.
    element.a.setNumber(0);
    element.updateEffects();
    EXPECT_EQ(element.baseWidth, 11);
    EXPECT_EQ(element.effects.count(), 1);
}

TEST_F(Motion, AWobbleOnceDampsOutAndGivesTheScaleBack) {
    element.sx.setNumber(2);
    element.sy.setNumber(3);
    auto* wobble = new HoEffectWobbleOnce(&element);
    EXPECT_TRUE(HoEffectWobbleOnce::isWobbling(&element));
    element.effects.append(wobble);
    element.updateEffects();
    EXPECT_NE(element.sx.number(), 2);
    // 0.97^n < 0.01 after 152 steps, then one more update removes it.
    int updates = 1;
    while (element.effects.count() > 0 && updates < 1000) {
        element.updateEffects();
        ++updates;
    }
    EXPECT_EQ(updates, 153);
    EXPECT_EQ(element.sx.number(), 2);
    EXPECT_EQ(element.sy.number(), 3);
    EXPECT_FALSE(HoEffectWobbleOnce::isWobbling(&element));

    // Transparent: ends at once with the scale given back; removed from outside: the same.
    element.a.setNumber(0);
    element.effects.append(new HoEffectWobbleOnce(&element));
    element.sx.setNumber(9);
    element.updateEffects();
    element.updateEffects();
    EXPECT_EQ(element.effects.count(), 0);
    EXPECT_EQ(element.sx.number(), 2);
    element.a.setNumber(1);
    element.effects.append(new HoEffectWobbleOnce(&element));
    element.updateEffects();
    element.effects.removeAll();
    EXPECT_EQ(element.sx.number(), 2);
    EXPECT_FALSE(HoEffectWobbleOnce::isWobbling(&element));
}

TEST_F(Motion, AShinePulsesWithACompanionAndRestoresTheElement) {
    HoSceneImage* image = scene.pools().images.allocate();
    image->setImage("lamp.png");
    image->columns = 2;
    element.renderable = image;
    element.baseWidth = 40;
    element.baseHeight = 20;
    element.x.setNumber(7);
    const int before = scene.elements().count();

    auto* shine = new HoEffectShine(100, &element, true, 0.5f, 0.25f);
    ESceneElement* companion = shine->companion.element;
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(scene.elements().count(), before + 1);
    EXPECT_GE(scene.updateList().indexOf(companion), 0);
    EXPECT_TRUE(companion->forcedScale);
    ASSERT_NE(companion->renderable, nullptr);
    EXPECT_NE(companion->renderable, image);
    EXPECT_EQ(companion->renderable->name, image->name);
    EXPECT_EQ(static_cast<HoSceneImage*>(companion->renderable.get())->columns, 2);
    EXPECT_EQ(image->blendMode, 2);
    EXPECT_EQ(companion->a.number(), 1);
    EXPECT_NEAR(element.a.number(), 0.1f, 1e-6);

    element.effects.append(shine);
    element.x.setNumber(12);
    element.updateEffects();
    const float phase = 1; // speed 100 x 0.01
    EXPECT_EQ(companion->x.number(), 12);
    EXPECT_NEAR(element.baseWidth, (std::sin(phase) * 0.25f + 1) * 40, 1e-4);
    EXPECT_NEAR(element.baseHeight, (std::cos(phase) * 0.25f + 1) * 20, 1e-4);
    EXPECT_EQ(companion->baseWidth, element.baseWidth);
    EXPECT_NEAR(element.a.number(), std::sin(phase) * 0.5f + 0.01f, 1e-6);
    // Kept: the pulse goes through "a" <= 0 and on.
    for (int i = 0; i < 5; ++i)
        element.updateEffects();
    EXPECT_EQ(element.effects.count(), 1);

    // Removed: blend mode 0, rest size, "a" 1, the companion out of the scene (once; ASan).
    element.effects.removeAll();
    EXPECT_EQ(image->blendMode, 0);
    EXPECT_EQ(element.baseWidth, 40);
    EXPECT_EQ(element.baseHeight, 20);
    EXPECT_EQ(element.a.number(), 1);
    EXPECT_EQ(scene.elements().count(), before);
    EXPECT_LT(scene.updateList().indexOf(companion), 0);
    EXPECT_EQ(companion->renderable, nullptr);

    // Without keep it ends at the first "a" <= 0.
    element.effects.append(new HoEffectShine(100, &element, false, 0.5f, 0));
    int updates = 0;
    while (element.effects.count() > 0 && updates < 100) {
        element.updateEffects();
        ++updates;
    }
    EXPECT_LT(updates, 100);
    EXPECT_EQ(element.baseWidth, 40);
    EXPECT_EQ(scene.elements().count(), before);
}
