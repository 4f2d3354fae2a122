#pragma once

#include "MiniGameBot.h"

// Plays a match-3 scene: once the board is at rest it drags the figure the scene's hint
// search names (the tutorial's during the tutorial) onto the neighbour that makes the match.
class Match3Bot : public MiniGameBot {
public:
    bool nextAction(HoScene& scene, BotAction& action) override;
};
