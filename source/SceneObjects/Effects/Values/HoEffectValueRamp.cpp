#include "SceneObjects/Effects/Values/HoEffectValueRamp.h"

#include "Core/Base/Values/EValue.h"

HoEffectValueRamp::HoEffectValueRamp(ESceneElement* target, int rampKind, EValue* animated, float goal, float time)
    : HoEffect(target, rampKind), cell(animated), target(goal) {
    duration = effectSteps(time <= 0 ? 0.01f : time);
    // Below one step the division by the steps left would be by 0.
    if (duration < 1)
        duration = 1;
}

void HoEffectValueRamp::step() {
    if (!cell || cell->kind() != vtNumber)
        finished = true;
    if (!finished) {
        const float v = cell->number();
        cell->setNumber(v + (target - v) / float(duration - stepCount));
    }
    beforeCount();
    HoEffect::step();
}

void HoEffectValueRamp::cancelSame(HoEffect* other) {
    auto* ramp = dynamic_cast<HoEffectValueRamp*>(other);
    if (ramp && ramp->kind == kind && ramp->cell == cell)
        ramp->finished = true;
}
