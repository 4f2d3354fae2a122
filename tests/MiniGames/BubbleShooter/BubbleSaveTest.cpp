/*
 * Saves a game while a shot is flying, restarts and loads it, in both save forms. Script variables
 * have to survive, while the shot and the board do not: the scene comes back not set up and builds
 * a new game on its next ticks.
 */
#include "BubbleFixture.h"

#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The save form is the parameter: false binary, true XML.
class BubbleSave : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(BubbleSave, AGameSavedWithAShotInFlightLoadsTheSceneAndSetsUpAfresh) {
    BubbleFixture game;
    game.gameConfig = std::string("startup=bubbleshooter\nscenes.paths.gameplay=scenes/\nserialization.xml=") +
                      (GetParam() ? "1" : "0") + "\n";
    game.start(" set #visits 3\n");
    game.click(200, 100);
    game.ticks(3);
    ASSERT_NE(game.bubbles().shot(), nullptr);
    const std::string bytes = game.game.saveContent(GetParam());
    game.game.restartAndLoad(GetParam(), bytes);
    // The scene is looked up again because the fixture's pointer was taken before the restart. For
    // the same reason the ticks below go through game.game with this pointer.
    auto* bubbles = &game.game.sceneAs<HoSceneBubbleShooter>("bubbleshooter");
    bubbles->restoreSavedState();
    EXPECT_EQ(bubbles->findVariable("#visits")->value->number(), 3);
    const HoRenderable* image = bubbles->findElement("render")->renderable.get();
    ASSERT_NE(image, nullptr);
    // Before set up, the element has to show its own picture from the file, not the board's
    // renderable that stood in its place when saving.
    EXPECT_EQ(dynamic_cast<const HoRenderBubbleShuter*>(image), nullptr);
    EXPECT_NE(std::string(image->name ? image->name : "").find("render.png"), std::string::npos);
    EXPECT_FALSE(bubbles->isSetUp());
    game.game.ticks(*bubbles, 3);
    ASSERT_TRUE(bubbles->isSetUp());
    EXPECT_EQ(bubbles->shot(), nullptr);
    // A reset sets up again with the same board renderable.
    const HoRenderable* board = bubbles->findElement("render")->renderable.get();
    bubbles->clearGame();
    bubbles->resetGame();
    game.game.ticks(*bubbles, 1);
    EXPECT_TRUE(bubbles->isSetUp());
    EXPECT_EQ(bubbles->findElement("render")->renderable, board);
}

INSTANTIATE_TEST_SUITE_P(Forms, BubbleSave, ::testing::Values(false, true));
