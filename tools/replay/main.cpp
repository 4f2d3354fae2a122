#include "Platform/System/KUsage.h"
#include "ReplayDriver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// replay <script> [data folder]: runs the game headless from the data folder (default: the
// current folder) and exits non-zero when a checkpoint fails.
int main(int argc, char** argv) {
    const KUsage usage{"usage: replay <script> [data folder]"};
    if (usage.asked(argc, argv))
        return 0;
    if (argc < 2 || argc > 3)
        return usage.fail();
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", argv[1]);
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    ReplayScript script;
    std::string error;
    if (!script.parse(text.str(), error)) {
        std::fprintf(stderr, "replay: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    // Headless unless told otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ReplayResult result = runReplay(script, argc == 3 ? argv[2] : ".");
    for (const std::string& failure : result.failures)
        std::fprintf(stderr, "replay: %s\n", failure.c_str());
    std::printf("replay: %d frames, %s\n", result.frames, result.passed() ? "passed" : "FAILED");
    return result.passed() ? 0 : 1;
}
