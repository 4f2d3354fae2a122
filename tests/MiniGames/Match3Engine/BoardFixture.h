#pragma once

#include "MiniGameFixture.h"

#include "MiniGames/Match3Engine/Level/EInfoTable.h"
#include "MiniGames/Match3Engine/ETable.h"

#include <memory>
#include <string>
#include <vector>

class HoScene;

// A scene "board_t" with the board element "match3" (100 x 100 around (100, 100)) and figure
// templates "figure_00".."figure_04" (8 x 8, one colour each, hidden), beside pictures "da.png"
// (white) and "db.png" (magenta), 6 x 6, for decorations, and the particle effect "glow.particles";
// its script counts the
// "e_m3_on_spawn" events in #spawns, keeps each figure argument in #seen and then runs the
// handler text given (the reference formal is %r), then holds extraScript. Boards are built and
// ticked by the test.
class BoardFixture {
public:
    static constexpr uint32_t kColours[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};

    explicit BoardFixture(const std::string& handler = "", const std::string& extraScene = "",
                          const std::string& formals = "%b %f %r", const std::string& extraScript = "");

    // A record from rows of cells: '.' empty, '0'-'4' a figure of that slot, '#' no cell, 'C' closed
    // with a figure of slot 0, 'c' closed and empty, 'L' locked with a figure of slot 1, 's' an
    // empty cell whose spawner draws slots 0-4 for drop side 2. Slot n's kind id is 10 + n.
    static NSMatch3::EInfoTable record(const std::vector<std::string>& rows, int dropSide = 2);

    NSMatch3::ETable& build(const NSMatch3::EInfoTable& table);
    void ticks(int count);
    // The board drawn alone into a black 200 x 200 frame.
    std::vector<uint32_t> draw();
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y * 200 + x)]; }
    int spawns();
    // A scene number variable; -1 when it is missing.
    float number(const char* variable);
    // Each cell's figure slot (kind id - 10) by row: '.' for an empty cell, '#' for no cell.
    std::vector<std::string> layout();

    MiniGameFixture game;
    HoScene* scene = nullptr;
    std::unique_ptr<NSMatch3::ETable> board;
};
