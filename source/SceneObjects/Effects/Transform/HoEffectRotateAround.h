#pragma once

#include "SceneObjects/Effects/HoEffect.h"

// Swings the element around a centre by an angle (degrees) over time; with ownAngle 1 the
// element also turns by the same angle (the other way round on screen, as the orbit).
class HoEffectRotateAround : public HoEffect {
public:
    HoEffectRotateAround(float centerX, float centerY, ESceneElement* element, float angle, float ownAngle, float time);

    void step() override;

    float stepSin = 0, stepCos = 1;
    float endX = 0, endY = 0;
    float centerX = 0, centerY = 0;
    float stepAngle = 0;
    float remainingAngle = 0;
    float endAngle = 0;
    float ownAngle = 0;
    bool positive = false;
};
