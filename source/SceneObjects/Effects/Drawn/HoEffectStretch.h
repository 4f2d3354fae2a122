#pragma once

#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneLink.h"

// Draws the element's image as a chain of tiles from one element to another (a beam, a chain, a
// cable): tiles as long as the element's height less 2 (so they overlap), turned along the line,
// at most 500 whole tiles and a last one cut to what is left. Runs until removed; finished at
// once when the element or an end is missing, and when an end's scene is cleared.
class HoEffectStretch : public HoEffect {
public:
    HoEffectStretch(ESceneElement* element, ESceneElement* firstEnd, ESceneElement* secondEnd);

    void render(float alpha) override;

    ESceneElementLink firstEnd;  // null when missing or its scene was cleared
    ESceneElementLink secondEnd; // null when missing or its scene was cleared
};
