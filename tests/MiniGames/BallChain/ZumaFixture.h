#pragma once

#include "MiniGameFixture.h"

#include "MiniGames/BallChain/HoSceneZuma.h"

#include <string>
#include <vector>

// A "zuma" scene of the test's own: control points p0..p2 across a 320 x 240 view (p1 shows a
// magenta mark), the gun at (160, 220), "render" (depth 50), the two places, three ball kinds
// b0..b2 (red, green, blue, 20 wide),
// "bomb" and "slow", and the script's events printed as "EVENT kind colour x y".
class ZumaFixture {
public:
    // sceneExtra and scriptInit are added to the scene file and the init block; functions
    // added after the init block (an event function there replaces the printing one). Ticks
    // until set up unless the script leaves it unset.
    void start(const std::string& scriptInit = "", const std::string& functions = "",
               const std::string& sceneExtra = "");
    HoSceneZuma& zuma() { return *zuma_; }
    // A straight path of count points along y = 100 from x = 0.
    void straightPath(int count);
    // Puts a chain of touching balls on the path, tail first at path index tail: digits are
    // colours, 's' a slow ball, 'b' a bomb. Each is 20 wide, so neighbours stand 20 apart.
    void inject(const std::string& balls, int tail, int spacing = 20);
    // Colours of the chain, tail first ('s', 'b', '_' for the placeholder).
    std::string chainText();
    void ticks(int count) { game.ticks(*zuma_, count); }
    // The tick's left click at the pointer (x, y).
    void click(float x, float y);
    std::vector<std::string> printed() { return game.printed(); }

    MiniGameFixture game;
    std::string gameConfig; // data/game.cfg
    // More scenes of the set, written by the test before start: listed after "zuma".
    std::vector<std::string> otherScenes;

private:
    HoSceneZuma* zuma_ = nullptr;
};
