/*
 * Writes a small game to disk, with pictures, scene texts, a script and a scene list, and then
 * starts the engine on it for the mahjong tests. start() must come before the other calls, because
 * it binds the scene pointer that ticks, clicks and board access go through. dealt() calls it with
 * the default setup and then deals from a fixed seed. After a restart bindScenes() has to run
 * again, since the old pointers belong to the scenes before it.
 */
#include "MahjongFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/MahjongLayer.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <gtest/gtest.h>

namespace {

// An empty picture leaves out both the ":picture" suffix and the "I" line, so the element has a
// size and a place but no image.
std::string mahjongElement(const std::string& name, const std::string& picture, int w, int h, int x, int y, int z) {
    std::string text = "O " + name + (picture.empty() ? "" : ":" + picture) + "\n";
    if (!picture.empty())
        text += "I " + picture + "\n";
    return text + "W " + std::to_string(w) + "\nH " + std::to_string(h) + "\nX 1\nK 0 " + std::to_string(x) +
           "\nY 1\nK 0 " + std::to_string(y) + "\nZ 1\nK 0 " + std::to_string(z) + "\n";
}

// Pads to two digits, so 3 gives "03" while 12 stays "12".
std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

void MahjongFixture::start(const MahjongSetup& setup) {
    std::string scene;
    std::string hide;
    if (setup.table) {
        game.writePicture("tiles", "table.png", 8, 8, 0xFF206020u);
        scene += mahjongElement("table", "table.png", 540, 345, 320, 240, 50);
    }
    const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (int i = 1; i <= setup.normals; ++i) {
        const std::string name = "mj_normal_" + twoDigits(i);
        // The six colours repeat: template 7 takes index (7 - 1) % 6 = 0, the first colour again.
        game.writePicture("tiles", name + ".png", 8, 10, colours[(i - 1) % 6]);
        scene += mahjongElement(name, name + ".png", 40, 50, 700, 10, 0);
        // The templates are hidden from init on, while the elements themselves stay in the scene
        // for the board to find.
        hide += " hide $" + name + "\n";
    }
    for (int i = 1; i <= setup.specials; ++i) {
        const std::string name = "mj_special_" + twoDigits(i);
        game.writePicture("tiles", name + ".png", 8, 10, 0xFFFFFFFFu);
        scene += mahjongElement(name, name + ".png", 40, 50, 700, 10, 0);
        hide += " hide $" + name + "\n";
    }
    if (setup.selection) {
        game.writePicture("tiles", "glow.png", 8, 8, 0x80FFFF80u);
        scene += mahjongElement("selection", "", 36, 46, 700, 10, 0);
        scene += mahjongElement("glow", "glow.png", 40, 50, 0, 0, 0) + "P selection\n";
    }
    // The test's own lines come after the default offsets, so a "set #e_x_offset 40" in setup.init
    // replaces the 4.
    std::string script = "init {\n set #e_x_offset 4\n set #e_y_offset 4\n" + hide + setup.init + "}\n";
    const char* events[5][2] = {{"e_mj_on_select", "select"},      {"e_mj_on_bad_select", "bad"},
                                {"e_mj_on_match_normal", "normal"}, {"e_mj_on_match_special", "special"},
                                {"e_mj_on_finish", "finish"}};
    // An event gets its printing handler unless the test defines one itself. The trailing space in
    // the search text keeps a longer function name from passing for the event's own.
    for (const auto& event : events)
        if (setup.functions.find(std::string("fun ") + event[0] + " ") == std::string::npos)
            script += std::string("fun ") + event[0] + " {\n print " + event[1] + "\n}\n";
    script += setup.functions;
    game.writeScene("tiles", scene, script);
    game.base.write("data/templates.cfg", "tiles=HoSceneMahjong\n");
    std::vector<std::string> scenes = {"tiles"};
    besideSearch_ = setup.searchItems > 0;
    if (besideSearch_) {
        const char* items[] = {"cup", "key", "pen", "hat", "fan", "jar"};
        std::string room;
        // Six names are available, so a larger count still writes six items, 30 apart from x = 40.
        for (int i = 0; i < setup.searchItems && i < 6; ++i) {
            const std::string name = std::string("ho_") + items[i];
            game.writePicture("ho_room", name + ".png", 4, 4, 0xFF808080u);
            room += mahjongElement(name, name + ".png", 10, 10, 40 + 30 * i, 40, 10);
        }
        game.writeScene("ho_room", room, "fun ho_found {\n print found\n}\n");
        game.writeScene("after", "", "init {\n set #visits 3\n}\n");
        scenes = {"ho_room", "tiles", "after"};
    }
    if (setup.hall) {
        game.writeHall(40);
        scenes.push_back("hall");
    }
    // The files must be complete before the start, and the scene objects can be looked up only
    // after it.
    game.start(scenes, setup.gameConfig);
    bindScenes();
    if (HoSceneHo* room = search())
        room->doInit(false, setup.searchItems, 0, 0);
}

MahjongBoard& MahjongFixture::dealt(uint32_t seed) {
    start();
    // Seeded after the start, so random numbers drawn while the game loads do not change the deal.
    MiniGameFixture::seed(seed);
    mahjong_->reset(0);
    return board();
}

void MahjongFixture::bindScenes() {
    mahjong_ = &game.sceneAs<HoSceneMahjong>("tiles");
    if (HoSceneHo* room = search())
        game.content().scenes().setMainScene(room);
}

HoSceneHo* MahjongFixture::search() {
    return besideSearch_ ? &game.sceneAs<HoSceneHo>("ho_room") : nullptr;
}

void MahjongFixture::clickAt(float x, float y) {
    game.pointTo(x, y);
    // The flag is up for a single tick; left set, the following ticks would see further clicks at
    // the same point.
    game.content().input().record().click = true;
    ticks(1);
    game.content().input().record().click = false;
}

void MahjongFixture::click(const EFigure* tile) {
    // A null tile fails the test but returns from this helper only, and the caller carries on.
    ASSERT_NE(tile, nullptr);
    // The middle of the face: the tile's top-left corner plus half a cell each way.
    const float scale = EValue::readNumber(&tile->transform.scaleX);
    // A face is one cell wide and two cells high. With cells of 36 x 23 at scale 1 the click lands
    // 18 right of and 23 below the tile's corner.
    clickAt(EValue::readNumber(&tile->transform.x) + board().cellWidth() * 0.5f * scale,
            EValue::readNumber(&tile->transform.y) + board().cellHeight() * scale);
}

std::vector<EFigure*> boardTiles(MahjongBoard& board) {
    std::vector<EFigure*> all = board.tiles().placed;
    // Matched tiles in the dying list are not included.
    all.insert(all.end(), board.tiles().pool.begin(), board.tiles().pool.end());
    return all;
}
