#pragma once

#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Effects/HoEffectCompanion.h"

// A pulsing glow: a companion copy of the element shows it normally while the element itself,
// drawn additively, pulses its opacity (and with a size amplitude its size) with the phase.
// Without keep it ends at its first non-positive "a"; with keep only from outside. Never counts
// steps. Deleting it gives the element blend mode 0, its rest size and "a" 1, and removes the
// companion.
class HoEffectShine : public HoEffect {
public:
    HoEffectShine(float speed, ESceneElement* element, bool keep, float alphaAmplitude, float sizeAmplitude);
    ~HoEffectShine() override;

    void step() override;

    float speed = 0;
    float phase = 0;
    float alphaAmplitude = 0;
    float sizeAmplitude = 0;
    float restWidth = 0, restHeight = 0;
    bool keep = false;
    HoEffectCompanion companion;
};
