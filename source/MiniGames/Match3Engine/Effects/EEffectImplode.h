#pragma once

#include "MiniGames/Match3Engine/Effects/EEffect.h"

namespace NSMatch3 {

class EField;

// A matched figure shrinks in two fading pulses over 100 steps, then its cell is cleared. The
// last step leaves a scale near 0.013 until the board releases the figure.
class EEffectImplode : public EEffect {
public:
    static constexpr uint32_t kSteps = 100;

    // Keeps the cell busy from the start.
    explicit EEffectImplode(EField& cell);

    void step() override;
    void onFinished() override;

    EField& cell;
};

} // namespace NSMatch3
