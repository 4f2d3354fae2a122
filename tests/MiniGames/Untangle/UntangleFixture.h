#pragma once

#include "MiniGameFixture.h"

#include "MiniGames/Untangle/HoSceneUntangle.h"

#include <string>
#include <vector>

// An "mg_untangle" scene of the test's own in a lazily loading set (unless lazy is false), so that
// its init ties its strings after the scene prepared itself: pins untangle_pin_01..04 at the corners of a square
// (01 top left, 02 top right, 03 bottom right, 04 bottom left, 100 apart from (50, 50)), a green
// backdrop at depth 100, the base elements (white and red tiles 8 x 4, depth 50, hidden) and
// "on_untangle_game_over" printing "over A B". The engine's messages are kept.
class UntangleFixture {
public:
    // strings: "new_untangle_string" lines of the init block (without the command), e.g.
    // "$untangle_pin_01 $untangle_pin_03"; init, functions and sceneExtra are added to the init
    // block, after it and to the scene file.
    void start(const std::vector<std::string>& strings, const std::string& init = "",
               const std::string& functions = "", const std::string& sceneExtra = "", int tileWidth = 8);
    // Calls a function of the scene's script.
    void call(const char* function);
    HoSceneUntangle& untangle() { return game.sceneAs<HoSceneUntangle>("mg_untangle"); }
    // The pin's place, as a drag or "move" sets it.
    void movePin(int pin, float x, float y);
    void ticks(int count) { game.ticks(untangle(), count); }
    std::vector<std::string> printed() { return game.printed(); }
    // The engine's messages since the last call.
    std::vector<std::string> messages();

    MiniGameFixture game;
    std::string gameConfig; // added to data/game.cfg
    bool lazy = true;       // false: the set prepares its scenes after their init
};
