#include "MiniGameFixture.h"

#include "MiniGames/Match3Scene/HoScenesMatch3.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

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
