/*
 * Orbits an element by rotating its current offset from the centre by one fixed small angle per
 * step. The end point and end angle are worked out at construction from where the element then
 * stands, and the finishing step writes them, which removes the rounding gathered on the way.
 */
#include "SceneObjects/Effects/Transform/HoEffectRotateAround.h"

#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

} // namespace

HoEffectRotateAround::HoEffectRotateAround(float aroundX, float aroundY, ESceneElement* target, float angle,
                                           float turnsItself, float time)
    : HoEffect(target, kEffectRotateAround), centerX(aroundX), centerY(aroundY), remainingAngle(angle),
      ownAngle(turnsItself), positive(angle > 0) {
    duration = effectSteps(time);
    // A duration of 0 finishes at the first step on the end point: the step angle is unused.
    stepAngle = duration > 0 ? angle / float(duration) : angle;
    stepSin = float(std::sin(stepAngle * kRadians));
    stepCos = float(std::cos(stepAngle * kRadians));
    const float x = element ? rawNumber(element->x) : 0, y = element ? rawNumber(element->y) : 0;
    const float c = float(std::cos(angle * kRadians)), s = float(std::sin(angle * kRadians));
    // Rotates the starting offset by the whole angle: around (0, 0), the point (10, 0) turned by
    // 90 ends at (0, 10).
    endX = (x - centerX) * c - (y - centerY) * s + centerX;
    endY = (x - centerX) * s + (y - centerY) * c + centerY;
    if (element && ownAngle == 1) {
        // The element's own angle counts against the orbit's, hence the minus: 30 with an orbit of
        // 90 ends at -60.
        element->forcedAngleValue = rawNumber(element->angle) - angle;
        endAngle = element->forcedAngleValue;
    }
}

void HoEffectRotateAround::step() {
    HoEffect::step();
    if (!element)
        return;
    const bool turning = ownAngle == 1;
    element->forcedPosition = true;
    if (turning)
        element->forcedAngle = true;
    element->markDirty();
    float x = endX, y = endY;
    if (finished) {
        if (turning)
            element->forcedAngleValue = endAngle;
    } else {
        // Starts from the element's present position, so a move made between steps carries into
        // the orbit until the end point is written.
        const float dx = rawNumber(element->x) - centerX, dy = rawNumber(element->y) - centerY;
        x = dx * stepCos - dy * stepSin + centerX;
        y = dx * stepSin + dy * stepCos + centerY;
        if (turning)
            element->forcedAngleValue = rawNumber(element->angle) - stepAngle;
        remainingAngle -= stepAngle;
        // The angle can run out before the steps do, and positive tells which side of 0 is past
        // the end. An angle of 0 ends here at once.
        if (remainingAngle == 0 || (positive ? remainingAngle < 0 : remainingAngle > 0))
            finished = true;
    }
    element->x.setNumber(x);
    element->y.setNumber(y);
    element->forcedX = x;
    element->forcedY = y;
}
