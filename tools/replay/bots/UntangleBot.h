#pragma once

#include "MiniGameBot.h"

// Plays untangle: each gesture drags one pin to the place, on a grid over the pins' spread, that
// leaves the fewest tangled pairs of strings by the game's own tests (a crossing or a sharp angle).
class UntangleBot : public MiniGameBot {
public:
    bool nextAction(HoScene& scene, BotAction& action) override;
};
