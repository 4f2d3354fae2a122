/*
 * Sets up a small game with one scene and a match board in it, which the tests then drive tick by
 * tick. The constructor writes pictures, a particle effect and the scene text with its script,
 * then starts the game and loads the scene. A test turns rows of characters into a level record
 * and passes it to build, which must run before ticks, draw or layout because those dereference
 * the board it creates. The spawn count and other numbers are read back from variables that the
 * scene's script keeps.
 */
#include "BoardFixture.h"

#include "MiniGameFixture.h"

#include "Core/App/HoEngine.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <cstdio>

using namespace NSMatch3;

BoardFixture::BoardFixture(const std::string& handler, const std::string& extraScene, const std::string& formals,
                           const std::string& extraScript) {
    std::string sceneText = "O match3\nW 100\nH 100\nX 1\nK 0 100\nY 1\nK 0 100\n";
    for (int slot = 0; slot < 5; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "figure_%02d", slot);
        const std::string picture = "f" + std::to_string(slot) + ".png";
        game.writePicture("board_t", picture, 8, 8, kColours[slot]);
        sceneText += std::string("O ") + name + ":" + picture + "\nI " + picture + "\nW 8\nH 8\n";
    }
    // A small particle effect and pictures for decorations a test may add.
    game.base.write("data/particles/glow.particles", "E 20\nC 1 2\nZ 20\nL 0.5 1\nV 10 20\n");
    game.writePicture("board_t", "da.png", 6, 6, 0xFFFFFFFFu);
    game.writePicture("board_t", "db.png", 6, 6, 0xFFFF00FFu);
    sceneText += extraScene;
    // The figure is stored before the counter rises, so the first spawn lands in #seen[0]. The
    // handler text runs after both, so it already sees the current event counted in #spawns.
    game.writeScene("board_t", sceneText,
                    "init {\n set #spawns 0\n}\nfun e_m3_on_spawn " + formals + " {\n set #seen[#spawns] %f\n add #spawns 1\n" +
                        handler + "}\n" + extraScript);
    game.start({"board_t"});
    scene = &game.scene("board_t");
    scene->loadResources();
}

// The first row sets the width, so rows must not be empty and no later row may be shorter than the
// first.
EInfoTable BoardFixture::record(const std::vector<std::string>& rows, int dropSide) {
    EInfoTable table;
    table.rows = int(rows.size());
    table.columns = int(rows[0].size());
    table.dropSide = dropSide;
    for (int slot = 0; slot < layout::kSlots; ++slot)
        table.figures[size_t(slot)].kind = 10 + slot;
    for (int j = 0; j < table.rows; ++j) {
        for (int k = 0; k < table.columns; ++k) {
            ECellInfo& cell = table.cell(j, k);
            const char c = rows[size_t(j)][size_t(k)];
            cell.flags = c == '#' ? 0 : ECellInfo::kExists;
            if (c >= '0' && c <= '4')
                cell.initialSlot = c - '0';
            // A capital C passes this test and the next: the closed flag is set here, the figure
            // there. A small c stops here and stays without a figure.
            if (c == 'C' || c == 'c')
                cell.flags |= ECellInfo::kClosed;
            if (c == 'C')
                cell.initialSlot = 0;
            if (c == 'L') {
                cell.flags |= ECellInfo::kLocked;
                cell.initialSlot = 1;
            }
            if (c == 's') {
                cell.hasSpawner = true;
                cell.spawnerEnabled[2] = true;
                for (int slot = 0; slot < 5; ++slot)
                    cell.chances[size_t(slot)] = 1;
            }
        }
    }
    return table;
}

ETable& BoardFixture::build(const EInfoTable& table) {
    // The empty braces null the whole array, so slots without a scene element here hold null
    // rather than garbage.
    ETable::Templates templates{};
    for (int slot = 0; slot < 5; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "figure_%02d", slot);
        templates[size_t(slot)] = scene->findElement(HoEngine::intern(name));
        templates[size_t(slot)]->setVisible(false, 0, false, nullptr);
    }
    board = std::make_unique<ETable>(*scene, *scene->findElement(HoEngine::intern("match3")), templates);
    board->setup();
    board->setupFromRecord(table);
    board->start();
    return *board;
}

void BoardFixture::ticks(int count) {
    for (int i = 0; i < count; ++i)
        board->tick();
}

std::vector<uint32_t> BoardFixture::draw() {
    return MiniGameFixture::drawPixels(200, 200, [this] { board->render(1); });
}

int BoardFixture::spawns() { return int(number("#spawns")); }

float BoardFixture::number(const char* name) {
    HoSceneVariable* variable = scene->findVariable(HoEngine::intern(name));
    return variable ? variable->value->number() : -1;
}

std::vector<std::string> BoardFixture::layout() {
    std::vector<std::string> rows;
    for (int j = 0; j < board->rows; ++j) {
        std::string row;
        for (int k = 0; k < board->columns; ++k) {
            const EField* cell = board->cellAt(k, j);
            // The digit is the slot: kind id 12 gives '2'. Slots above 9 run past the digits, so
            // slot 10 would show as ':'.
            row += !cell->exists ? '#' : cell->figure ? char('0' + cell->figure->kindId - 10) : '.';
        }
        rows.push_back(row);
    }
    return rows;
}
