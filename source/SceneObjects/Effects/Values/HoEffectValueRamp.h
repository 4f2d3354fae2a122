#pragma once

#include "Core/Base/Values/EValue.h"
#include "SceneObjects/Effects/HoEffect.h"

// What the tick and hover effects share: a number cell driven toward a target in equal parts
// of what is left, landing on it at the last counted step. Another ramp of the same kind on the
// same cell cancels it. A cell that stops being a number, or whose scene is cleared, ends the ramp.
class HoEffectValueRamp : public HoEffect {
public:
    void step() override;
    void cancelSame(HoEffect* other) override;

    // The element's, or a script cell of any scene held with its memory's lifetime; null for none.
    EValuePosition cell;
    float target = 0;

protected:
    // A time of 0 or less is 0.01 s; a duration below one step counts as one.
    HoEffectValueRamp(ESceneElement* element, int kind, EValuePosition cell, float target, float time);
    // Called every step before counting (hover counts activity here).
    virtual void beforeCount() {}
};
