#pragma once

#include "ContentFixture.h"
#include "PointerFixture.h"

#include <memory>
#include <string>
#include <vector>

class HoContent;
class HoScene;

// A game of three scenes, started afresh for each case: a room with a pictured lamp, a coin to
// pick and the dial, keyed over 20 frames (group "rg" holds the lamp; function "hovered" prints
// "hovered"), a hall with two pictured chests, a spark source, the group "hg", the function
// "hf" and "f" (which counts its calls in "count"), the task "ht" on the chest, the signal
// "hs", the variable "hv" holding the chest and "count" (1), and a hud with a face icon over
// the inventory bar and a spinner keyed as the dial, whose "spin %f" turns the icon with %f as
// step and finish callbacks and "ramp" ticks $room:v toward 100; the item "coin" and the
// "puppet" skeleton (support/SpinePuppet.h). Lines run in a scene as its init code; frames are
// ticked and drawn as a player gives them.
class ClearedScenesStage {
public:
    // A new game folder and engine with the room shown; settings go to game.cfg.
    void start(const std::string& settings);
    HoContent& set() { return *set_; }
    HoScene* scene(const char* name);
    void walkTo(const char* name);
    // Ticks (each drawn, as a player sees the transition) until no transition runs and a scene
    // is active, then one more.
    void settle();
    // Runs the lines as the scene's only init code (nothing for empty text).
    void run(const char* sceneName, const std::string& text);
    // Frames with the pointer over the room's lamp, the coin's place, the bar and the coin's
    // slot in the bar, count of each, each drawn.
    void frames(int count = 8);
    // The lines "print" wrote since the last call.
    std::vector<std::string> printed();
    bool ready() const { return pointer_.ready(); }
    void stop() { owned_.reset(); }

private:
    PointerFixture pointer_;
    std::unique_ptr<ContentFixture> owned_; // the game folder and engine of the current case
    HoContent* set_ = nullptr;
};
