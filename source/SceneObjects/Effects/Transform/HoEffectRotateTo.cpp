/*
 * Supplies the turn for the stepping in HoEffectRotate: the arc left from the current angle in one
 * fixed direction, divided by the steps left.
 */
#include "SceneObjects/Effects/Transform/HoEffectRotateTo.h"

#include <cmath>

namespace {

// Into [0, 360); exact for any finite angle.
float wrapDegrees(float angle) {
    angle = std::fmod(angle, 360.0f);
    if (angle < 0)
        angle += 360;
    // A tiny negative angle plus 360 can round to 360 itself, which must become 0.
    return angle >= 360 ? angle - 360 : angle;
}

} // namespace

HoEffectRotateTo::HoEffectRotateTo(ESceneElement* target, float angle, bool turnDown, float time)
    : HoEffectRotate(target), decreasing(turnDown) {
    duration = effectSteps(time);
    targetAngle = std::isfinite(angle) ? wrapDegrees(angle) : 0;
}

float HoEffectRotateTo::turn(float angle, float stepsLeft) const {
    const float e = std::isfinite(angle) ? wrapDegrees(angle) : 0;
    float d;
    // From 350 to 10, increasing gives 360 - 350 + 10 = 20 and decreasing gives 340.
    if (!decreasing)
        d = targetAngle >= e ? targetAngle - e : 360 - e + targetAngle;
    else
        d = e > targetAngle ? e - targetAngle : 360 - targetAngle + e;
    // Decreasing between equal angles gives 360 above; wrapping makes it no turn.
    d = wrapDegrees(d);
    if (d != 0)
        d /= stepsLeft;
    return decreasing ? -d : d;
}
