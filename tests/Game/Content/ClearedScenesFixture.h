#pragma once

#include "ClearedScenesGameFixture.h"
#include "ContentFixture.h"
#include "PointerFixture.h"

#include <memory>
#include <string>
#include <vector>

class HoContent;
class HoScene;

// The game of ClearedScenesGameFixture.h, started afresh for each case. Lines run in a scene as
// its init code; frames are ticked and drawn as a player gives them.
class ClearedScenesStage {
public:
    // A new game folder and engine with the room shown; settings go to game.cfg, scripts end
    // the scenes' scripts.
    void start(const std::string& settings, const ClearedScenesScripts& scripts = {});
    HoContent& set() { return *set_; }
    HoScene* scene(const char* name);
    void walkTo(const char* name);
    // Ticks until no transition runs and a scene is active, then one more.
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
