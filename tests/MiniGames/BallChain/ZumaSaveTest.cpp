/*
 * Saves a game with balls on the path, restarts and loads it, once in each save form. A script
 * variable comes back while the chain does not: the scene loads without being set up and builds a
 * new chain in its next ticks.
 */
#include "ZumaFixture.h"

#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The save form is the parameter: false binary, true XML.
class ZumaSave : public ::testing::TestWithParam<bool> {};

bool showsOwnPicture(HoSceneZuma& zuma) {
    const HoRenderable* image = zuma.findElement("render")->renderable.get();
    return image && !dynamic_cast<const HoRenderImage*>(image) && image->name &&
           std::string(image->name).find("render.png") != std::string::npos;
}

} // namespace

TEST_P(ZumaSave, AGameSavedMidChainLoadsTheSceneAndSetsUpAfresh) {
    ZumaFixture game;
    game.gameConfig = std::string("startup=zuma\nscenes.paths.gameplay=scenes/\nserialization.xml=") +
                      (GetParam() ? "1" : "0") + "\n";
    game.start(" set #visits 3\n");
    // Fetched anew after the load. The fixture keeps the pointer from start, so from there on the
    // calls go round its own zuma() and ticks().
    HoSceneZuma* zuma = &game.zuma();
    game.ticks(200);
    // More than three, so that the new chain of at most three can be told from the saved one.
    ASSERT_GT(zuma->chain().size(), 3u);
    const std::string bytes = game.game.saveContent(GetParam());
    game.game.restartAndLoad(GetParam(), bytes);
    zuma = &game.game.sceneAs<HoSceneZuma>("zuma");
    zuma->restoreSavedState();
    EXPECT_EQ(zuma->findVariable("#visits")->value->number(), 3);
    EXPECT_TRUE(showsOwnPicture(*zuma));
    EXPECT_FALSE(zuma->isSetUp());
    game.game.ticks(*zuma, 3);
    ASSERT_TRUE(zuma->isSetUp());
    EXPECT_LE(zuma->chain().size(), 3u); // a new chain
}

INSTANTIATE_TEST_SUITE_P(Forms, ZumaSave, ::testing::Values(false, true));
