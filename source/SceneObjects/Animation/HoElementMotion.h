#pragma once

#include <cstdint>

class ESceneElement;

// The idle-motion settings of a scene file's "D" record, in its order; periods in seconds.
struct HoMotionSettings {
    int32_t enabled = 0; // 1 runs the motion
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

// Procedural idle movement of one element: a sway of its angle, a wander around its start
// position, pulses of its scale and its opacity. The element owns it.
class HoElementMotion {
public:
    HoElementMotion(ESceneElement* owner, const HoMotionSettings& values) : element(owner), settings(values) {}

    ESceneElement* element; // the owner
    HoMotionSettings settings;
};
