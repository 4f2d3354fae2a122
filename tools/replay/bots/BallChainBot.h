#pragma once

#include "MiniGameBot.h"

// Plays the ball-chain shooter: when the gun is loaded it clicks on the chain ball where the
// gun's colour makes the longest run with a clear line of fire, right-clicks to swap when the
// next ball does better, and shoots into an empty direction when neither colour fits.
class BallChainBot : public MiniGameBot {
public:
    bool nextAction(HoScene& scene, BotAction& action) override;

private:
    bool swapped_ = false; // the last gesture was a swap: shoot with what it gave
};
