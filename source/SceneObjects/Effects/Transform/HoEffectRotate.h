#pragma once

#include "SceneObjects/Effects/HoEffect.h"

// Turns the element by an angle (degrees) over time, landing exactly on the target angle.
class HoEffectRotate : public HoEffect {
public:
    HoEffectRotate(ESceneElement* element, float deltaAngle, float time);

    void step() override;

    float targetAngle = 0;

protected:
    // Built by HoEffectRotateTo, which shares the kind (each cancels the other).
    explicit HoEffectRotate(ESceneElement* element) : HoEffect(element, kEffectRotate) {}
    // The turn for this step from the current angle, given the steps left (at least 1).
    virtual float turn(float angle, float stepsLeft) const;

private:
    bool written_ = false;
};
