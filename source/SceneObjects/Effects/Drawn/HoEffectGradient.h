#pragma once

#include "SceneObjects/Effects/HoEffect.h"

#include <memory>

class HoTexture;
class KGraphic;

// Draws the element's placement quad filled with a vertical gradient (the first colour along the
// top edge, the second along the bottom) in place of its image. Runs until finished or removed
// from outside. The white texture behind it is its own and never a managed resource.
class HoEffectGradient : public HoEffect {
public:
    // Colours r, g, b, a in 0..1.
    HoEffectGradient(ESceneElement* element, const float top[4], const float bottom[4]);
    ~HoEffectGradient() override;

    // The quad follows the element's placement.
    void step() override;
    // The alpha passed is not used: the colours carry their own.
    void render(float alpha) override;

    float source[4] = {0, 0, 2, 2};
    float quad[8] = {};
    float colors[16] = {}; // r, g, b, a per corner: top-left, top-right, bottom-right, bottom-left

private:
    std::unique_ptr<KGraphic> graphic_; // null without an element
    std::unique_ptr<HoTexture> texture_;
};
