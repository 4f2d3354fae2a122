#pragma once

#include "SceneObjects/Effects/HoEffect.h"

// Sucks the element's image into a point: an 11 x 11 grid over its quad whose points turn
// inward along circles about the centre, reaching it after the duration (points within 10 of
// the centre stay). Draws in the element's place.
class HoEffectBlackHole : public HoEffect {
public:
    static constexpr int kGridSize = 11;

    // Finished at once without an element, a drawable image or a positive time.
    HoEffectBlackHole(ESceneElement* element, float centerX, float centerY, float time);

    void step() override;
    void render(float alpha) override;

    float grid[kGridSize * kGridSize][2] = {};
    float centerX = 0, centerY = 0;
    float radius = 0;
    float quadCenterX = 0, quadCenterY = 0;
};
