#pragma once

#include "ReplayScript.h"

#include <string>
#include <vector>

struct ReplayResult {
    bool started = false;
    int frames = 0;
    std::vector<std::string> failures;
    std::string log; // every log line of the run
    // The log lines without their clock time, each with the frame that brought it: two runs of
    // one script compare equal.
    struct Line {
        int frame = 0;
        std::string text;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines;

    bool passed() const { return started && failures.empty(); }
};

// Runs the real game in dataFolder (its current folder for the run) with a fixed frame time,
// seeded generators and the sound mix on the loopback device, feeding the script's input through
// the window's event queue and checking its checkpoints between drawing and showing each frame.
// The script's config values replace "data/game.cfg"'s for the run. Relative screenshot and
// reference paths are taken from the current folder at the call; file checks from the game's
// state folder. A relaunch and the script's end close the window, so the game shuts down as it
// does when the player closes it; a relaunch then starts a new game on the same folders.
ReplayResult runReplay(const ReplayScript& script, const std::string& dataFolder);
