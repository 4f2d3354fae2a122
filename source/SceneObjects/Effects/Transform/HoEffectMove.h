#pragma once

#include "SceneObjects/Effects/HoEffect.h"

// Moves the element along a quadratic curve to a point. bend is how far the curve's middle
// lies from the chord's middle (to the left of the direction of travel; 0: the straight line).
class HoEffectMove : public HoEffect {
public:
    HoEffectMove(float bend, ESceneElement* element, float targetX, float targetY, float time);

    void step() override;

    float startX = 0, startY = 0;
    float targetX = 0, targetY = 0;
    float controlX = 0, controlY = 0;
};
