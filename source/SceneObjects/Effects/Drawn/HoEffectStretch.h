#pragma once

#include "SceneObjects/Effects/HoEffect.h"

// Draws the element's image as a chain of tiles from one element to another (a beam, a chain, a
// cable): tiles as long as the element's height less 2 (so they overlap), turned along the line,
// at most 500 whole tiles and a last one cut to what is left. Runs until removed; finished at
// once when the element or an end is missing.
class HoEffectStretch : public HoEffect {
public:
    HoEffectStretch(ESceneElement* element, ESceneElement* firstEnd, ESceneElement* secondEnd);

    void render(float alpha) override;

    ESceneElement* firstEnd = nullptr;  // borrowed; null when missing
    ESceneElement* secondEnd = nullptr; // borrowed; null when missing
};
