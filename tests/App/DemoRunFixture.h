#pragma once

#include <string>

// Plays a replay script's text on the demo game from the repository, with its own empty home
// folder: each failed check fails the test, and a failed run prints its log. Reference pictures
// are named from the demo replays' folder.
void expectDemoRunPasses(const std::string& text);
