#pragma once

#include "MiniGameBot.h"

// Plays the bubble shooter: when the gun may fire, it clicks towards the free field, reached in
// a straight line or with one bounce off a side wall, where the loaded bubble takes most off the
// board (the group it pops and what then falls; else the field beside most of its colour); it
// right-clicks to swap once when the next bubble would take more off.
class BubbleBot : public MiniGameBot {
public:
    bool nextAction(HoScene& scene, BotAction& action) override;

private:
    bool swapped_ = false; // the last gesture was a swap: shoot with what it gave
};
