/*
 * Makes a cell wobble around its starting scale with a fading sine, then resets it.
 */
#include "MiniGames/Match3Engine/Effects/EEffectBounce.h"

#include "Platform/System/KRandom.h"

#include <cmath>
#include <numbers>

namespace NSMatch3 {

// The base constructor runs first and finishes an older bounce, so the start scales are read after
// its reset.
EEffectBounce::EEffectBounce(EElement& cell, float angle)
    : EEffect(cell, kBounce), startAngle(angle), frequency(KRandom::rand() % 5 + 1), startScaleX(cell.scaleX),
      startScaleY(cell.scaleY), startWidth(cell.width), startHeight(cell.height) {
    limit = kSteps;
}

void EEffectBounce::step() {
    const float t = float(count) / float(limit);
    // With frequency 1 at step 25, t is 0.25 and d is 0.15 / e^1.25, about 0.043.
    const float d = std::sin(2 * std::numbers::pi_v<float> * float(frequency) * t) * amplitude / std::exp(decay * t);
    target->scaleX = startScaleX + d;
    target->scaleY = startScaleY + d;
    // The lift follows the width as the cell was at the start.
    target->offsetY = startWidth * d * 0.5f;
}

void EEffectBounce::onFinished() {
    target->offsetX = target->offsetY = 0;
    target->scaleX = target->scaleY = 1;
    EEffect::onFinished();
}

} // namespace NSMatch3
