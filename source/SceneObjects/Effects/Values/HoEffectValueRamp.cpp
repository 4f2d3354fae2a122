/*
 * Moves a number cell by its remaining distance divided by the steps left. The value is written
 * before the base class counts the step, so the divisor ends at 1, not 0: from 0 to 1 in 4 steps
 * gives 0.25, 0.5, 0.75 and 1.
 */
#include "SceneObjects/Effects/Values/HoEffectValueRamp.h"

#include "Core/Base/Values/EValue.h"

HoEffectValueRamp::HoEffectValueRamp(ESceneElement* target, int rampKind, EValuePosition animated, float goal,
                                     float time)
    : HoEffect(target, rampKind), cell(animated), target(goal) {
    duration = effectSteps(time <= 0 ? 0.01f : time);
    // Below one step the division by the steps left would be by 0.
    if (duration < 1)
        duration = 1;
}

void HoEffectValueRamp::step() {
    EValue* value = cell.get();
    if (!value || value->kind() != vtNumber)
        finished = true;
    if (!finished) {
        const float v = value->number();
        value->setNumber(v + (target - v) / float(duration - stepCount));
    }
    beforeCount();
    HoEffect::step();
}

void HoEffectValueRamp::cancelSame(HoEffect* other) {
    auto* ramp = dynamic_cast<HoEffectValueRamp*>(other);
    EValue* value = cell.get();
    // The kind must match too: a tick and a hover on one cell do not cancel each other.
    if (ramp && ramp->kind == kind && value && ramp->cell.names(value))
        ramp->finished = true;
}
