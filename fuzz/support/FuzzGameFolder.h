#pragma once

#include <string>
#include <utility>
#include <vector>

class HoGame;

namespace fuzz {

// A game folder made once per process in a scratch folder that is also the player's home and
// holds the game's state folder (removed at exit): game.xml (320 x 240, not wide), then each
// (path, text) file; a path ending in ".png" gets a small picture instead of its text. The layers are installed as the program installs them and the
// engine is built with its "main" set, once: later calls return the same game and ignore their
// files.
HoGame& stageGame(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files);

// Writes a file under the staged game folder (creating folders).
void writeGameFile(const std::string& path, const std::string& text);

} // namespace fuzz
