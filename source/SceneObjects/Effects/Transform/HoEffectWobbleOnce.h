#pragma once

#include "SceneObjects/Effects/HoEffect.h"

// One damped wobble of the element's scale: "sx" and "sy" swing around their base values by
// the amplitudes, the swing shrinking by damping each step, eased toward each new value. It
// ends when the swing is below 1 % or "a" is 0, and then (or when deleted) gives "sx" and "sy"
// their values from before. It runs no finish callback.
class HoEffectWobbleOnce : public HoEffect {
public:
    // Takes the element's "sx" and "sy" as saved and base values; the command may then change
    // amplitudes, phase step, factor, damping, easing and base values.
    explicit HoEffectWobbleOnce(ESceneElement* element);
    ~HoEffectWobbleOnce() override;

    void step() override;
    void onFinished() override;

    // Some wobble-once effect runs on the element ("effect_wobble_once" starts no second one).
    static bool isWobbling(const ESceneElement* element);

    float savedSx = 1, savedSy = 1;
    float phase = 0;
    float amplitudeX = -0.2f, amplitudeY = -0.2f;
    float phaseStep = 10;
    float factor = 1;
    float damping = 0.97f;
    float easing = 5;
    float baseSx = 1, baseSy = 1;
};
