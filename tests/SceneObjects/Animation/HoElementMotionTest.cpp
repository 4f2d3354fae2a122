/*
 * Steps HoElementMotion by hand and compares the sway, wander, pulse and fade it writes to an
 * element with worked values. A test fills in the settings, attaches the motion to an element,
 * calls setup once and then update step by step, since the start values and random draws are fixed
 * in setup. Seeding KRandom makes those draws repeat from run to run.
 */
#include "Platform/System/KRandom.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Animation/HoElementMotion.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class Motion : public ::testing::Test {
protected:
    Motion() { KRandom::seed(1234); }

    ESceneElement& withMotion(const HoMotionSettings& settings) {
        ESceneElement& element = addElement(scene, "moving");
        // The element owns the motion, while the motion keeps a plain pointer back to the element,
        // so the element must stay where it is while the motion lives.
        element.motion = std::make_unique<HoElementMotion>(&element, settings);
        return element;
    }

    // Declared before scene, because the reference is initialised from a scene that the host
    // creates.
    FakeSceneHost host;
    HoScene& scene = host.addScene("motion");
};

TEST_F(Motion, SwayRocksBetweenStartAndTwiceTheAmplitude) {
    HoMotionSettings settings;
    settings.enabled = 1;
    settings.swayPeriod = 1;
    settings.swayAmplitude = 10;
    ESceneElement& element = withMotion(settings);
    element.setup();
    // The steps below fit -10 + 10 * cos(2 * pi * step / 200). At step 1 that is -10 * (1 -
    // 0.99951) = -0.0049, so the first update moves the angle from the -10 set here to near 0.
    EXPECT_FLOAT_EQ(element.angle.number(), -10);
    struct Step {
        int step;
        float angle;
    };
    // Down from 0 to -20 over 100 steps, back up to 0 over the next 100.
    const Step table[] = {{1, -0.0049f}, {50, -10}, {100, -20}, {150, -10}, {200, 0}, {300, -20}};
    // Carried over between rows, so the row for step 50 runs only the 49 updates still due after
    // step 1.
    int done = 0;
    for (const Step& s : table) {
        for (; done < s.step; ++done)
            element.motion->update();
        EXPECT_NEAR(element.angle.number(), s.angle, 1e-3) << s.step;
    }
}

TEST_F(Motion, RandomSwayIsShortenedAtItsLimits) {
    HoMotionSettings settings;
    settings.enabled = 1;
    settings.swayPeriod = 1;
    settings.swayAmplitude = 10;
    settings.swayRandom = 1;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        KRandom::seed(seed);
        HoElementMotion motion(&addElement(scene, "random"), settings);
        motion.setup();
        // A random sway draws its amplitude between one third and two thirds of the configured 10.
        EXPECT_GE(motion.swayAmplitude, 10.0f / 3);
        EXPECT_LE(motion.swayAmplitude, 20.0f / 3);
        for (int i = 0; i < 2000; ++i) {
            motion.update();
            float angle = motion.element->angle.number();
            ASSERT_GE(angle, -10.01f - 10) << seed;
            ASSERT_LE(angle, 10.01f) << seed;
        }
    }
}

TEST_F(Motion, WanderRadiusIsDrawnOnceInItsRange) {
    HoMotionSettings settings;
    settings.enabled = 1;
    settings.wanderPeriod = 2;
    settings.wanderRangeX = 20;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        KRandom::seed(seed);
        // Declared before the motion so that it outlives the pointer the motion holds.
        ESceneElement element;
        element.x.setNumber(100);
        HoElementMotion motion(&element, settings);
        motion.setup();
        // A range of 20 gives a radius from half of it up to, but not including, one and a half
        // times it.
        ASSERT_GE(motion.wanderRangeX, 10) << seed;
        ASSERT_LT(motion.wanderRangeX, 30) << seed;
        if (seed == 1) {
            for (int k = 1; k <= 50; ++k)
                motion.update();
            // A period of 2 takes 200 steps, so 50 steps are a quarter turn, where the cosine is 0
            // and x is due back at 100.
            EXPECT_NEAR(element.x.number(), 100 + motion.wanderRangeX * std::cos(2 * 3.14159265f * 50 / 200), 1e-3);
        }
    }
}

TEST_F(Motion, PulseNeverGoesBelowZeroAndFadeOffsetsOpacity) {
    HoMotionSettings settings;
    settings.enabled = 1;
    settings.pulsePeriod = 1;
    settings.pulseAmountX = 10;
    settings.fadePeriod = 1;
    settings.fadeAmount = 20;
    ESceneElement& element = withMotion(settings);
    element.sx.setNumber(0.05f);
    element.setup();
    float lowest = 1, highest = 0;
    for (int i = 0; i < 200; ++i) {
        element.motion->update();
        lowest = std::min(lowest, element.sx.number());
        highest = std::max(highest, element.sx.number());
    }
    EXPECT_EQ(lowest, 0);
    // The pulse of 10 counts as 0.1 of scale: 0.05 + 0.1 = 0.15 at the top, while 0.05 - 0.1 would
    // be negative and is held at 0.
    EXPECT_NEAR(highest, 0.15f, 1e-3);
    // The fade only fills opacityOffset; the element's own update adds it to alpha.
    element.update();
    EXPECT_NEAR(element.alpha.number(), 1 + element.motion->opacityOffset, 1e-6);
    EXPECT_NE(element.motion->opacityOffset, 0);
}

TEST_F(Motion, DisabledOrUnknownEnabledValuesTouchNothing) {
    // The value 2 must behave like 0, so a test for non-zero would not do when reading the
    // setting.
    for (int enabled : {0, 2}) {
        HoMotionSettings settings;
        settings.enabled = enabled;
        settings.swayPeriod = 1;
        settings.swayAmplitude = 10;
        settings.wanderPeriod = 1;
        settings.wanderRangeX = 5;
        settings.pulsePeriod = 1;
        settings.pulseAmountX = 10;
        settings.fadePeriod = 1;
        settings.fadeAmount = 10;
        ESceneElement& element = withMotion(settings);
        element.setup();
        for (int i = 0; i < 30; ++i)
            element.motion->update();
        EXPECT_EQ(element.angle.number(), 0) << enabled;
        EXPECT_EQ(element.x.number(), 0) << enabled;
        EXPECT_EQ(element.sx.number(), 1) << enabled;
        element.update();
        EXPECT_EQ(element.alpha.number(), 1) << enabled;
    }
}

} // namespace
