#pragma once

#include "MiniGameFixture.h"

#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"

#include <string>
#include <vector>

// A "bubbleshooter" scene of the test's own: a table 400 x 600 from (0, 0) (and "table_small"
// 400 x 200, "table_narrow" 50 x 600 around x 200 for a script to choose), five bubble kinds
// b0..b4 40 wide (red, green, blue, yellow, white), the gun at (200, 560) with "place_00" on
// it, "place_01" beside it, "render" (depth 50), and the events printed as "EVENT colour x y"
// ("EVENT" alone without a bubble). Shots and fields reach 1024 units (screenWidth); the
// drawn view is the test screen, 320 x 240.
class BubbleFixture {
public:
    // scriptInit is added to the init block (after "$bubble" is set, before it ends); functions
    // after it (an event function there replaces the printing one); layoutLines at the top of
    // the script. Ticks until set up unless the script keeps it from that.
    void start(const std::string& scriptInit = "", const std::string& functions = "",
               const std::string& layoutLines = "", int kinds = 5);
    HoSceneBubbleShooter& bubbles() { return *bubbles_; }
    void ticks(int count) { game.ticks(*bubbles_, count); }
    // Empties the board (fields, popping and falling lists).
    void clearBoard();
    // Bubbles by rows from the top: a digit is a kind, anything else an empty field.
    void placeRows(const std::vector<std::string>& rows);
    // A shot of the colour at (x, y) flying at angle degrees (180: straight up).
    void shoot(int colour, float x, float y, float angle);
    // The tick's left click at the pointer (x, y).
    void click(float x, float y);
    std::vector<std::string> printed() { return game.printed(); }
    // How many printed lines start with the word.
    static int count(const std::vector<std::string>& lines, const std::string& word);

    MiniGameFixture game;
    std::string gameConfig; // data/game.cfg
    // More scenes of the set, written by the test before start: listed after "bubbleshooter".
    std::vector<std::string> otherScenes;
    // False: the scene has no "render" element of its own (the script makes one).
    bool ownRender = true;

private:
    HoSceneBubbleShooter* bubbles_ = nullptr;
};
