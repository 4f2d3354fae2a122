#pragma once

#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Effects/Rope/HoEffectRopeSystem.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"

#include <memory>
#include <vector>

// A hanging rope: a chain of masses and springs that settles under gravity, whose points other
// elements may hold ("rope_control_01" ... "rope_control_99" properties of the element holding
// elements), drawn as the element's image along the smooth curve through the chain, with wedge
// joints when asked. Runs until removed.
class HoEffectRope : public HoEffect {
public:
    // pointCount masses spaced length / pointCount to the right of the element; the curve has
    // "pieces_count" points (50 without it, at least pointCount). Finished at once without an
    // element or with fewer than one point.
    HoEffectRope(float length, ESceneElement* element, int pointCount, bool joints);

    void step() override;
    void render(float alpha) override;

    float totalMass = 0, length = 0;
    float gravityX = 0, gravityY = 9810;
    float springFriction = 0.02f, stiffness = 50000, airFriction = 2;
    int pointCount = 0;
    bool joints = false;
    std::unique_ptr<HoEffectRopeSystem> system;
    std::vector<EVector2> curve; // the points the image is drawn along

private:
    void holdControlledPoints();
    void updateCurve();
};
