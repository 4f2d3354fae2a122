// A mahjong scene made of the input's bytes, as a scene file and script would set it up: the
// table, the normal and special templates (counts, sizes, some not numbers), the geometry and
// shadow variables, then deals of any count, clicks on any tile, matches, shuffles, hints and
// resets for a few hundred steps. It must neither hang nor crash.
#include "FuzzSupport.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Mahjong/MahjongBoard.h"
#include "MiniGames/Mahjong/MahjongLayer.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void mahjongFuzzElement(fuzz::Bytes& in, HoSceneMahjong& scene, const std::string& name, HoRenderable* image) {
    ESceneElement* element = scene.newElement(HoEngine::intern(name.c_str()));
    element->renderable = image;
    element->baseWidth = fuzz::oddNumber(in, 1);
    element->baseHeight = fuzz::oddNumber(in, 1);
    if (in.next() % 4 == 0)
        element->sx.setNumber(fuzz::oddNumber(in, 0.02f));
    scene.appendToUpdateList(element);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::miniGameStage();
    fuzz::Bytes in(data, size);
    HoSceneImage image; // a picture without texture: tiles only show it
    HoSceneMahjong scene(nullptr);
    if (in.next() % 8 != 0)
        mahjongFuzzElement(in, scene, "table", &image);
    const int normals = in.next() % 5, specials = in.next() % 4;
    for (int i = 0; i < normals; ++i)
        mahjongFuzzElement(in, scene, "mj_normal_0" + std::to_string(in.next() % 10), &image);
    for (int i = 0; i < specials; ++i)
        mahjongFuzzElement(in, scene, "mj_special_" + std::to_string(in.next() % 100), &image);
    if (in.next() % 2)
        mahjongFuzzElement(in, scene, "selection", nullptr);
    for (const char* name : {"#e_cols_count", "#e_rows_count", "#e_x_offset", "#e_y_offset", "#e_x_shadow",
                             "#e_y_shadow", "#mj_floor_shadow"})
        if (in.next() % 3 != 0)
            scene.findOrCreateVariable(name)->value->setNumber(fuzz::oddNumber(in, 0.1f));

    scene.reset(int8_t(in.next()));
    for (int step = 0; step < 300 && !in.done(); ++step) {
        scene.tick();
        MahjongBoard* board = scene.board();
        if (!board || !board->valid())
            continue;
        MahjongTiles& tiles = board->tiles();
        const uint8_t action = in.next();
        switch (action % 12) {
        case 1:
        case 2:
        case 3:
            if (!tiles.placed.empty()) {
                EFigure* tile = tiles.placed[in.next() % tiles.placed.size()];
                board->clickTile(tile, board->isFree(tile));
            }
            break;
        case 4: {
            EFigure *a = nullptr, *b = nullptr;
            if (board->findFreePair(a, b)) {
                board->clickTile(a, true);
                board->clickTile(b, true);
            }
            break;
        }
        case 5:
            board->startShuffle();
            break;
        case 6: {
            EArray<ESceneElement*, 0> goThere;
            scene.findHint(goThere);
            break;
        }
        case 7:
            if (!tiles.placed.empty())
                board->takeOff(tiles.placed[in.next() % tiles.placed.size()], true, in.next() % 3);
            break;
        case 8:
            if (step > 200)
                scene.reset(int8_t(in.next()));
            break;
        default:
            break;
        }
    }
    return 0;
}
