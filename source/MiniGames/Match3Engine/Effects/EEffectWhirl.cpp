/*
 * Moves a node along two sine waves around its starting point. The constructor fixes the step
 * count and direction, and each step works the position out afresh from count.
 */
#include "MiniGames/Match3Engine/Effects/EEffectWhirl.h"

#include "Core/App/HoEngine.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace NSMatch3 {

namespace {

uint32_t whirlSteps(float duration) {
    const double steps = double(duration) * 100;
    if (!std::isfinite(steps) || steps <= 0)
        return 0;
    if (steps >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(steps);
}

} // namespace

EEffectWhirl::EEffectWhirl(EElement& node, float whirlAmplitude, float duration)
    : EEffect(node, kWhirl), amplitude(whirlAmplitude), startX(node.x), startY(node.y) {
    limit = whirlSteps(duration);
    // A draw below about 0.513 (1 / 1.95) truncates to 1 and flips the sign.
    if (int(randomUnitFloat() * 1.95f + 1) == 1)
        amplitude = -amplitude;
}

void EEffectWhirl::step() {
    const float t = float(count) / float(limit);
    const float pi = std::numbers::pi_v<float>;
    // At t = 0.125, x is at full amplitude and y at about 0.71 of it.
    target->x = startX + amplitude * std::sin(4 * pi * t);
    target->y = startY + amplitude * std::sin(2 * pi * t);
}

} // namespace NSMatch3
