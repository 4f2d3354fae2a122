#include "MiniGameFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Engine/Level/EInfoFile.h"
#include "MiniGames/Match3Engine/ETable.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace NSMatch3;

// The demo's gems scene with its level file: both boards fill and settle, and the first keeps
// the figures its record places.
TEST(GemsDemo, bothBoardsFillFromTheirRecords) {
    MiniGameFixture game;
    game.base.useDemoData();
    game.base.writeSet("", {"data/arcade/scenes/gems/gems"});
    game.base.startEngine();
    HoScene& scene = game.scene("gems");
    scene.loadResources();
    std::unique_ptr<EInfoFile> file = EInfoFile::read("data/arcade/scenes/gems", "gems");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->records.size(), 2u);
    ETable::Templates templates{};
    for (int slot = 0; slot < 5; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "figure_%02d", slot);
        templates[size_t(slot)] = scene.findElement(HoEngine::intern(name));
        ASSERT_NE(templates[size_t(slot)], nullptr) << name;
    }
    std::unique_ptr<ETable> boards[2];
    const char* names[2] = {"match3", "match3_b"};
    for (int i = 0; i < 2; ++i) {
        boards[i] = std::make_unique<ETable>(scene, *scene.findElement(HoEngine::intern(names[i])), templates);
        boards[i]->setup();
        boards[i]->setupFromRecord(EInfoFile::recordForBoard(file.get(), size_t(i)));
        boards[i]->start();
        boards[i]->dropSpeed.setNumber(6);
    }
    EXPECT_EQ(EValue::readNumber(&scene.findElement(HoEngine::intern("match3_b"))->index), 1);
    for (int tick = 0; tick < 400; ++tick) {
        game.content().elapsedTime += 10;
        scene.tick();
        for (auto& board : boards)
            board->tick();
    }
    int filled[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        for (const EField& cell : boards[i]->cells)
            filled[i] += cell.figure ? 1 : 0;
    EXPECT_EQ(filled[0], 48) << "all but the closed centre";
    EXPECT_EQ(filled[1], 25);
    EXPECT_EQ(boards[0]->cellAt(3, 3)->figure, nullptr);
    EXPECT_EQ(boards[0]->cellAt(1, 5)->figure->kindId, 1) << "the locked figure stays";
    // The first template's figures carry its two sparkles.
    for (const EField& cell : boards[0]->cells) {
        if (cell.figure && cell.figure->kindId == 0) {
            EXPECT_EQ(cell.figure->subFigures.size(), 3u) << "two sparkles and the pattern's glint";
        }
    }
}
