#pragma once

// For benchmarks that start the whole game: headless like the tests and replays (an offscreen
// window, no sound device), the repository as the game's folder, the game and mini-game layers
// installed.
// Include it where HO_SOURCE_DIR is defined (the benchmark's CMake target).
#include "MiniGames/MiniGamesLayer.h"

#include <cstdlib>

inline void prepareHeadlessGame() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("HO_SOURCE_DIR", HO_SOURCE_DIR, 0);
    installMiniGames();
}
