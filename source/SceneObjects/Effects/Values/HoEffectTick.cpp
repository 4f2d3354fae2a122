/*
 * Adds one check to the shared ramp: a missing or non-number cell ends it before its first step.
 */
#include "SceneObjects/Effects/Values/HoEffectTick.h"

#include "Core/Base/Values/EValue.h"

HoEffectTick::HoEffectTick(ESceneElement* target, EValuePosition animated, float goal, float time)
    : HoEffectValueRamp(target, kEffectTick, animated, goal, time) {
    if (!cell || cell->kind() != vtNumber)
        finished = true;
}
