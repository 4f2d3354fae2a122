#pragma once

#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Effects/HoEffectCompanion.h"

// Appear (mode 2) or vanish (mode 1) with a ghostly double: two companion copies drawn
// additively grow or shrink about the element and fade, while the element scales between half
// and its own size (and fades in, or hides as an fx transition). The element's scale is forced
// while it runs and given back at the end (also when the effect goes early). The companions are
// the effect's: its destructor takes them out of the scene.
class HoEffectGhost : public HoEffect {
public:
    static constexpr int kVanish = 1;
    static constexpr int kAppear = 2;

    // The effect, or null (nothing changed) when the element has no image or no scene. Times
    // below 0.01 s count as 0.01 s.
    static HoEffectGhost* create(ESceneElement* element, int mode, float time, bool countsActivity);
    ~HoEffectGhost() override;

    void step() override;

    ESceneElement* firstCopy() const { return first_.element; }
    ESceneElement* secondCopy() const { return second_.element; }

    int mode = kAppear;
    float time = 0;
    float halfScaleX = 0, halfScaleY = 0;
    float firstGrowthX = 0, firstGrowthY = 0;
    float secondGrowthX = 0, secondGrowthY = 0;
    float elementStepX = 0, elementStepY = 0;
    float firstStepX = 0, firstStepY = 0;
    float secondStepX = 0, secondStepY = 0;
    float firstAlphaStep = 0, secondAlphaStep = 0;
    float elementAlphaStep = 0;
    float angleStep = 0;
    float savedSx = 0, savedSy = 0;

private:
    HoEffectGhost(ESceneElement* element, int mode, float time, bool countsActivity);
    void start();
    void giveScaleBack();

    HoEffectCompanion first_, second_;
    bool scaleForced_ = false;
};
