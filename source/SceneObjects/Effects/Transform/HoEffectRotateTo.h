#pragma once

#include "SceneObjects/Effects/Transform/HoEffectRotate.h"

// Turns the element to an angle in [0, 360) the short or the long way as asked: increasing
// angles, or decreasing ones.
class HoEffectRotateTo : public HoEffectRotate {
public:
    HoEffectRotateTo(ESceneElement* element, float angle, bool decreasing, float time);

    bool decreasing = false;

protected:
    float turn(float angle, float stepsLeft) const override;
};
