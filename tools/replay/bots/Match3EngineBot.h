#pragma once

#include "MiniGameBot.h"

// Plays a match-3 engine scene: once a board is at rest it takes the first swap the board's
// hint search offers, presses that cell's centre on screen and drags toward the partner just
// past the board's "required_distance".
class Match3EngineBot : public MiniGameBot {
public:
    bool nextAction(HoScene& scene, BotAction& action) override;
};
