#include "SceneObjects/Effects/Transform/HoEffectRotate.h"

#include "SceneObjects/Element/ESceneElement.h"

HoEffectRotate::HoEffectRotate(ESceneElement* target, float deltaAngle, float time) : HoEffectRotate(target) {
    duration = effectSteps(time);
    targetAngle = (element ? rawNumber(element->angle) : 0) + deltaAngle;
}

float HoEffectRotate::turn(float angle, float stepsLeft) const {
    return (targetAngle - angle) / stepsLeft;
}

void HoEffectRotate::step() {
    HoEffect::step();
    if (!element)
        return;
    // The finishing step writes nothing, unless the effect ended before its first write
    // (a duration of 0 or 1): then it lands on the target at once.
    if (finished && written_)
        return;
    const float stepsLeft = finished ? 1.0f : float(duration - stepCount);
    const float angle = rawNumber(element->angle);
    element->forcedAngle = true;
    element->forcedAngleValue = angle + turn(angle, stepsLeft);
    element->markDirty();
    written_ = true;
}
