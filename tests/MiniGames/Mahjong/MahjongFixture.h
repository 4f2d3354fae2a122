#pragma once

#include "MiniGameFixture.h"

#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Mahjong/MahjongBoard.h"
#include "MiniGames/Mahjong/MahjongLayer.h"

#include <string>
#include <vector>

class EFigure;
class HoSceneHo;

// A mahjong scene "tiles" of the test's own: a 540 x 345 "table" centred at (320, 240), tiles
// 40 x 50 with offsets 4 (cells 36 x 23, so 15 x 15 cells fill the table at scale 1), normal
// templates mj_normal_01.. and special ones mj_special_01.., and the events printed by name
// ("select", "bad", "normal", "special", "finish").
struct MahjongSetup {
    int normals = 3;
    int specials = 3;
    bool table = true;
    bool selection = false;   // "selection" with a child "glow"
    std::string init;         // more lines of the init block
    std::string functions;    // more script functions
    // Beside a hidden-object scene "ho_room" (listed first, the set's main scene) with this many
    // items ("ho_cup", "ho_key", ...) and a scene "after" (listed last); 0: the mahjong alone.
    int searchItems = 0;
    // A scene "hall" (MiniGameFixture::writeHall) listed after the mahjong.
    bool hall = false;
    std::string gameConfig;
};

class MahjongFixture {
public:
    void start(const MahjongSetup& setup = MahjongSetup());
    // The default scene with a stand-alone board dealt from seed.
    MahjongBoard& dealt(uint32_t seed);
    HoSceneMahjong& mahjong() { return *mahjong_; }
    // The scenes again after a restart (a load).
    void bindScenes();
    HoSceneHo* search();
    MahjongBoard& board() { return *mahjong_->board(); }
    void ticks(int count) { game.ticks(*mahjong_, count); }
    // The tick's left click at (x, y); at the middle of a tile's face.
    void clickAt(float x, float y);
    void click(const EFigure* tile);
    std::vector<std::string> printed() { return game.printed(); }

    MiniGameFixture game;

private:
    HoSceneMahjong* mahjong_ = nullptr;
    bool besideSearch_ = false;
};

// Every tile of the board, placed ones first.
std::vector<EFigure*> boardTiles(MahjongBoard& board);
