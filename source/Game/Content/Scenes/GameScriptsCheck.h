#pragma once

#include <functional>

class HoEngine;

// Calls visit with every line of every scenes.cfg of the sets content.cfg lists (a scene path
// without extension, "data/<set>/scenes/room/room").
void forEachListedScene(HoEngine& engine, const std::function<void(const char* path)>& visit);

// Looks over every script of the game (the game scene's, each set's scenes', the shared and
// included ones) for mistakes that only the whole game shows, once per engine: a game variable
// read in conditions that nothing sets.
void checkGameScripts(HoEngine& engine);
