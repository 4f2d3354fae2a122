#pragma once

#include "SceneObjects/Effects/Values/HoEffectValueRamp.h"

// Drives any script number toward a target over time ("effect_tick"). It lives in the list of
// an element of the command's scene but does not touch that element; a cell that is not a
// number finishes it at once. The cell may be another scene's: the ramp ends with that scene.
class HoEffectTick : public HoEffectValueRamp {
public:
    HoEffectTick(ESceneElement* element, EValuePosition cell, float target, float time);
};
