#pragma once

#include <cstdint>

class ESceneElement;

// The idle-motion settings of a scene file's "D" record, in its order; periods in seconds.
struct HoMotionSettings {
    int32_t enabled = 0; // 1 sets the motion up; 0 stops its update
    float swayPeriod = 0;
    float swayAmplitude = 0; // degrees
    int32_t swayRandom = 0;
    float pulsePeriod = 0;
    float pulseAmountX = 0; // percent of the scale
    float pulseAmountY = 0;
    int32_t pulseRandom = 0;
    int32_t ease = 0;
    float wanderPeriod = 0;
    float wanderRangeX = 0;
    float wanderRangeY = 0;
    int32_t curveX = 0;
    int32_t curveY = 0;
    float fadePeriod = 0;
    float fadeAmount = 0; // percent
    int32_t fadeRandom = 0;
};

struct HoMotionPoint {
    float x = 0;
    float y = 0;
};

// Procedural idle movement of one element: a sway of its angle, a wander around its start
// position (a cosine or random curves), pulses of its scale and of its opacity, each optionally
// re-drawn at random (the kit's generator, KRandom::getRandom). The element owns its motion;
// the motion writes the element's angle, x, y, sx and sy and offers an opacity offset.
class HoElementMotion {
public:
    HoElementMotion(ESceneElement* owner, const HoMotionSettings& values);

    // Once, after the scene file is read; nothing unless enabled is 1.
    void setup();
    // Every step; nothing unless enabled is non-zero and setup ran.
    void update();
    // The quadratic curve of the three control points at t.
    HoMotionPoint curvePoint(float t) const;

    ESceneElement* element; // the owner
    HoMotionSettings settings;
    float opacityOffset = 0;

    // State, public for inspection by tests and saves.
    bool setUp = false;
    HoMotionPoint p0, p1, p2, current;
    float swayCounter = 0;
    int32_t pulseCounter = 0, wanderCounter = 0, fadeCounter = 0;
    float swayBaseAngle = 0, swayAmplitude = 0, swayBaseAmplitude = 0;
    float swayPeriod = 0, swayBasePeriod = 0, swayLower = 0, swayUpper = 0;
    bool swayDirection = false;
    float wanderBaseX = 0, wanderBaseY = 0, wanderRangeX = 0, wanderRangeY = 0;
    float wanderBaseRangeX = 0, wanderBaseRangeY = 0, wanderPeriod = 0, wanderBasePeriod = 0;
    float baseScaleX = 0, baseScaleY = 0;
    float pulseX = 0, pulseY = 0, pulseBaseX = 0, pulseBaseY = 0, pulsePeriod = 0, pulseBasePeriod = 0;
    float fadeInUse = 0, fadeBase = 0, fadePeriod = 0, fadeBasePeriod = 0;

private:
    // A curved wander's next period and curves.
    void newCurves();
    void replan(bool vertical);
};
