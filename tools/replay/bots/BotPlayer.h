#pragma once

#include "MiniGameBot.h"

#include <memory>

class HoContent;
class KInputInjector;

// Plays a bot's gestures through the window's input, one step a frame: press at the first point,
// move through the others, release. A new gesture is asked for when the last one is done and the
// set takes input; the bot stops when the scene it played is no longer the active one.
class BotPlayer {
public:
    explicit BotPlayer(std::unique_ptr<MiniGameBot> bot) : bot_(std::move(bot)) {}

    // False once the bot has stopped (or had no game).
    bool playing() const { return bot_ != nullptr; }
    // One frame's step; content is null while no set runs.
    void step(HoContent* content, KInputInjector& input);
    // A gesture cut short lets its button go, or the next click would find it held.
    void releaseHeld(KInputInjector& input);
    // The game was started again: its scenes are new, and no button is held.
    void restart();

private:
    std::unique_ptr<MiniGameBot> bot_; // null once stopped
    HoScene* scene_ = nullptr;         // the scene the bot plays, once it has played
    BotAction gesture_;
    int step_ = 0; // points of the gesture done; above 0 the button is held
};
