#pragma once

#include "MiniGames/Match3Engine/Effects/EEffect.h"

namespace NSMatch3 {

// A landed figure's cell wobbles in scale, and lifts by the same amount, with a damped
// oscillation of a random frequency (1 to 5 swings) over 100 steps; the finish puts the cell
// back to scale 1 and no offset.
class EEffectBounce : public EEffect {
public:
    static constexpr uint32_t kSteps = 100;

    EEffectBounce(EElement& cell, float angle);

    void step() override;
    void onFinished() override;

    float startAngle; // kept, not used by the step
    int32_t frequency;
    float amplitude = 0.15f;
    float decay = 5;
    float startScaleX;
    float startScaleY;
    float startWidth;
    float startHeight;
};

} // namespace NSMatch3
