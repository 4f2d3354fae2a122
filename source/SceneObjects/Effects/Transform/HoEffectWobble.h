#pragma once

#include "SceneObjects/Effects/HoEffect.h"

// Endless breathing: the element's base width, then its height, grow by step per update up to
// range above their rest size, then shrink back, and again. Paused while "a" is 0. Never
// counts steps and never ends by itself.
class HoEffectWobble : public HoEffect {
public:
    HoEffectWobble(ESceneElement* element, float step, float range);

    void step() override;

    float restWidth = 0;
    bool shrinking = false;
    float restHeight = 0;
    float stepSize = 0;
    float range = 0;
};
