/*
 * Renders one frame of a board with two bubbles and a shot, then probes single pixels for their
 * colours.
 */
#include "BubbleFixture.h"

#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BubbleDraw, TheBoardDrawsItsBubblesAndTheShotAtTheRenderElementsPlace) {
    BubbleFixture game;
    game.start(" set #e_start_with_random_rows -1\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    bubbles.loadResources();
    game.placeRows({"0", "", "2"});
    // The test screen is 320 x 240: what lies beyond it is culled.
    game.shoot(1, 200, 200, 180);
    const std::vector<uint32_t> pixels = MiniGameFixture::drawFrame(bubbles, 1024, 768, 1);
    auto at = [&pixels](float x, float y) { return pixels[size_t(std::lround(y)) * 1024 + size_t(std::lround(x))]; };
    EXPECT_TRUE(pixelNear(at(20, 20), 0xFFFF0000u, 8));
    // Row 2 is centred at 20 + 2 * 34.64 = 89.28, so y 89 falls inside the blue bubble of kind 2.
    EXPECT_TRUE(pixelNear(at(20, 89), 0xFF0000FFu, 8));
    EXPECT_TRUE(pixelNear(at(200, 200), 0xFF00FF00u, 8));
    EXPECT_TRUE(pixelNear(at(100, 200), 0xFF000000u, 8));
}
