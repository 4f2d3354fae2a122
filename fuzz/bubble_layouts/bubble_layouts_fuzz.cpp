// Bubble-shooter layouts from the input's text, as a scene's script would carry them in its
// ";###" lines: the first byte picks the layout index ("#_combination", sometimes outside
// 0..99), the table's height and a few options, the last byte its width and how long the game
// plays. The layouts must parse or be skipped, the board must fill from them, and the ticks of
// shots, new rows, a game over and its restart must read only the layouts' cells.
#include "FuzzSupport.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

ESceneElement* layoutFuzzElement(HoSceneBubbleShooter& scene, const char* name, HoRenderable* image, float width,
                                 float height, float x, float y) {
    ESceneElement* element = fuzz::newElement(scene, name, image);
    element->baseWidth = width;
    element->baseHeight = height;
    element->x.setNumber(x);
    element->y.setNumber(y);
    return element;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::miniGameStage();
    const std::string_view text = fuzz::text(data, size);
    // Every layout line is walked with its cells read back, inside and one beyond the layout. A
    // layout without cells may still claim a width of two billion: only its corners are read.
    HoSceneBubbleShooter::LayoutTable layouts;
    HoSceneBubbleShooter::parseLayouts(text, layouts);
    unsigned sum = 0;
    for (const auto& layout : layouts) {
        if (!layout)
            continue;
        const bool empty = layout->cells.empty();
        for (int y = -1; y <= (empty ? 0 : layout->height); ++y)
            for (int x = -1; x <= (empty ? 0 : layout->width); ++x)
                sum += unsigned(layout->cell(x, y));
    }
    (void)sum;

    const uint8_t pick = size > 0 ? data[0] : 0;
    const uint8_t shape = size > 0 ? data[size - 1] : 0;
    HoSceneImage image; // a picture without texture: the scene only needs one to be there
    HoSceneBubbleShooter scene(nullptr);
    HoScriptContext& context = *scene.scriptContext();
    const int kinds = 2 + pick % 4;
    EValueArray* array = context.newArray();
    for (int i = 0; i < kinds; ++i) {
        const std::string name = "kind" + std::to_string(i);
        EValue* item = context.newItemCell(*array, i);
        ESceneElement* kind = layoutFuzzElement(scene, name.c_str(), &image, 40, 40, 0, 0);
        // Bubbles drawn at a tenth of their size pop in ten ticks, not a hundred: the rows that
        // wait for a pop come sooner.
        kind->transform.scaleX.setNumber(0.1f);
        kind->transform.scaleY.setNumber(0.1f);
        item->setElement(kind);
    }
    scene.findOrCreateVariable("$bubble")->value->setArray(array);
    // A table of 1 to 16 rows and 3 to 10 columns: layouts are taller or lower, wider or narrower
    // than the grid.
    const float tableHeight = 40 + float((pick >> 2) % 16) * 35;
    const float tableWidth = 40 * float(3 + shape % 8), middle = tableWidth / 2;
    ESceneElement* table = layoutFuzzElement(scene, "table", nullptr, tableWidth, tableHeight, middle, tableHeight / 2);
    scene.findOrCreateVariable("#_table")->value->setElement(table);
    layoutFuzzElement(scene, "render", &image, 4, 4, 100, 100);
    // The gun's level inside the table (bubbles there end the game) or below it.
    layoutFuzzElement(scene, "gun", nullptr, 40, 40, middle, 300 + float(pick % 3) * 200);
    layoutFuzzElement(scene, "place_00", nullptr, 40, 40, 0, 0);
    layoutFuzzElement(scene, "place_01", nullptr, 40, 40, middle + 60, 720);
    const float indices[4] = {float(pick % 8), 99.5f, -1.0f, 100.0f};
    EValue* combination = scene.findOrCreateVariable("#_combination")->value;
    combination->setNumber(indices[(pick >> 6) % 4]);
    scene.findOrCreateVariable("#_new_bubbles_after")->value->setNumber(1);
    scene.findOrCreateVariable("#_sticky_ceiling")->value->setNumber(float(pick % 2));
    scene.findOrCreateVariable("#_minimum_rows")->value->setNumber(float(pick % 5));
    scene.loadLayoutText(text);

    // Most inputs play a short game, one in four the long one (its board fills further); the
    // events keep their places in either. The two hundred ticks a game over waits before its
    // restart pass at once (the restart clears what still plays).
    const int length = (shape >> 3) % 4 == 0 ? 150 : 50;
    for (int tick = 0; tick < length; ++tick) {
        if (scene.resetTime() != 0)
            scene.tickCounter = scene.resetTime();
        scene.tick();
        // Drawing walks the same figures every tick: every fifth is enough to reach its paths.
        if (tick % 5 == 0)
            scene.drawBoard(1);
        if (!scene.isSetUp())
            continue;
        if (tick % 7 == 0 && !scene.shot())
            scene.makeShot(tick % kinds, middle, 680, 120 + float(tick % 120));
        if (tick % 11 == 0)
            scene.addNewRow();
        if (tick == length * 2 / 3 && pick % 5 == 0)
            scene.checkGameOver(true);
        if (tick == length / 2)
            combination->setNumber(float(pick % 3) * 60 - 10); // another layout, or none
    }
    return 0;
}
