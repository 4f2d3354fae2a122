#pragma once

#include "MiniGameBot.h"

// Plays the bubble shooter: when the gun may fire, it clicks towards the free field beside the
// largest group of the loaded colour that a shot reaches in a straight line or with one bounce
// off a side wall; it right-clicks to swap once when the next bubble would pop and the loaded
// one would not.
class BubbleBot : public MiniGameBot {
public:
    bool nextAction(HoScene& scene, BotAction& action) override;

private:
    bool swapped_ = false; // the last gesture was a swap: shoot with what it gave
};
