/*
 * Moves an element along a quadratic curve fixed at construction from its position, the target and
 * the bend. Each step evaluates the curve at stepCount / duration and writes the point both to "x"
 * and "y" and to the forced position. The finishing step writes the target itself, so no rounding
 * is left and nothing is divided by the duration.
 */
#include "SceneObjects/Effects/Transform/HoEffectMove.h"

#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>

namespace {

float blend(float p, float q, float t) {
    return p + (q - p) * t;
}

} // namespace

HoEffectMove::HoEffectMove(float bend, ESceneElement* target, float toX, float toY, float time)
    : HoEffect(target, kEffectMove), targetX(toX), targetY(toY) {
    duration = effectSteps(time);
    if (element) {
        startX = rawNumber(element->x);
        startY = rawNumber(element->y);
    }
    // The curve passes through M at its middle: M lies bend away from the chord's middle.
    const float a = std::atan2(startY - targetY, targetX - startX);
    const float h = std::hypot(targetX - startX, targetY - startY) / 2;
    const float beta = std::atan2(bend, h);
    const float r = std::sqrt(h * h + bend * bend);
    const float theta = a + beta;
    const float midX = startX + r * std::cos(theta), midY = startY - r * std::sin(theta);
    // At t = 0.5 the curve is (start + 2 * control + target) / 4, solved here for control. From
    // (0, 0) to (100, 0) with bend 20, M is (50, -20) and control (50, -40).
    controlX = 2 * midX - (startX + targetX) / 2;
    controlY = 2 * midY - (startY + targetY) / 2;
}

void HoEffectMove::step() {
    HoEffect::step();
    if (!element)
        return;
    element->forcedPosition = true;
    float x = targetX, y = targetY;
    if (!finished) {
        const float t = float(stepCount) / float(duration);
        x = blend(blend(startX, controlX, t), blend(controlX, targetX, t), t);
        y = blend(blend(startY, controlY, t), blend(controlY, targetY, t), t);
    }
    element->x.setNumber(x);
    element->y.setNumber(y);
    element->forcedX = x;
    element->forcedY = y;
    element->markDirty();
}
