#include "Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "MiniGames/Match3Scene/HoScenesMatch3.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <memory>

TEST(HoScenesMatch3, FactoryBuildsItForItsNamesOnly) {
    MiniGameFixture game;
    const char* const names[] = {"alt_ho_match3", "match3_pond", "match3", "pond_match3"};
    for (const char* name : names)
        game.writeScene(name, "", "");
    game.start({names[0], names[1], names[2], names[3]});
    EXPECT_NE(dynamic_cast<HoScenesMatch3*>(&game.scene("alt_ho_match3")), nullptr);
    EXPECT_NE(dynamic_cast<HoScenesMatch3*>(&game.scene("match3_pond")), nullptr);
    EXPECT_EQ(dynamic_cast<HoScenesMatch3*>(&game.scene("match3")), nullptr);
    EXPECT_EQ(dynamic_cast<HoScenesMatch3*>(&game.scene("pond_match3")), nullptr);
}

// The description, its table and its kinds' pictures are the script's, which may name another
// scene's: nothing reads that scene's memory after its clear. The table or a picture of another
// scene is left out with one log line (the board and its figures would keep it); a description of
// another scene reads as nothing once it is cleared, and the built board keeps its defaults. The
// control names only the board scene's own and reloads the neighbour the same way. A clone of
// another scene's element shows that scene's picture, so it is left out too.
TEST(HoScenesMatch3, WhatAnotherSceneLendsGoesWithItsClear) {
    enum Lent { kNothing, kDescription, kTable, kPicture, kClonedPicture };
    const struct {
        const char* trace;
        Lent lent;
        const char* told;
        bool builtAfter;
    } rows[] = {
        {"control", kNothing, nullptr, true},
        {"the description", kDescription, nullptr, true},
        {"the table", kTable, "match3: chest of another scene cannot be", false},
        {"a kind's picture", kPicture, "match3: chest of another scene cannot be", true},
        {"a kind's picture cloned from another scene", kClonedPicture, "match3: copy shows a picture of another scene",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trace);
        MiniGameFixture game;
        game.writeHall(8);
        game.writeScene("match3_t", "", "");
        game.start({"match3_t", "hall"});
        auto& board = game.sceneAs<HoScenesMatch3>("match3_t");
        HoScene& hall = game.scene("hall");
        Match3Properties properties(board, 3, 3, row.lent == kDescription ? &hall : nullptr);
        properties.addPlainKinds(3);
        properties.setFields({0, 1, 2, 1, 2, 0, 2, 0, 1});
        if (row.lent == kTable)
            properties.setElement("table", hall.findElement("chest"));
        if (row.lent == kPicture)
            properties.setKindBackground(1, hall.findElement("chest"));
        if (row.lent == kClonedPicture) // as clone_element in the board's script makes it
            properties.setKindBackground(1, board.cloneElement(hall.findElement("chest"), "copy"));
        properties.publish();
        game.ticks(board, 2);
        game.cleanFrom(board, "hall");
        game.ticks(board, 260); // past a hint's time
        EXPECT_EQ(board.built(), row.builtAfter);
        MiniGameFixture::expectLeftOut(row.told);
    }
}
