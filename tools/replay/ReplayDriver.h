#pragma once

#include "ReplayScript.h"

#include <string>
#include <vector>

struct ReplayResult {
    bool started = false;
    int frames = 0;
    std::vector<std::string> failures;
    std::string log; // every log line of the run

    bool passed() const { return started && failures.empty(); }
};

// Runs the real game in dataFolder (its current folder for the run) with a fixed frame time,
// feeding the script's input through the window's event queue and checking its checkpoints
// between drawing and showing each frame. Relative screenshot paths are taken from the
// current folder at the call. The window closes at the script's end, so the game shuts down
// as it does when the player closes it.
ReplayResult runReplay(const ReplayScript& script, const std::string& dataFolder);
