#include "ZumaFixture.h"

#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kZumaWidth = 320;
constexpr int kZumaHeight = 240;

std::vector<uint32_t> drawZuma(HoSceneZuma& zuma) {
    return MiniGameFixture::drawFrame(zuma, kZumaWidth, kZumaHeight, 1);
}

uint32_t zumaPixel(const std::vector<uint32_t>& pixels, float x, float y) {
    return pixels[size_t(std::lround(y)) * kZumaWidth + size_t(std::lround(x))];
}

} // namespace

TEST(ZumaDraw, TheBoardDrawsAtTheRenderElementsDepthWithMarkersBeforeTheBallsPastThem) {
    // Where path point 50 lies, from a first run of the scene.
    const int covered = 50;
    HoSceneZuma::PathPoint under{};
    {
        ZumaFixture first;
        first.start();
        under = first.zuma().path()[covered];
    }
    ZumaFixture game;
    game.game.writePicture("zuma", "cover.png", 30, 30, 0xFFFFFFFFu);
    game.start(" set #zuma_enable 0\n", "",
               "O cover:cover.png\nI cover.png\nW 30\nH 30\nX 1\nK 0 " + std::to_string(int(under.x)) + "\nY 1\nK 0 " +
                   std::to_string(int(under.y)) + "\nZ 1\nK 0 10\n");
    HoSceneZuma& zuma = game.zuma();
    zuma.loadResources();
    const auto& path = zuma.path();
    const int mark = zuma.markers()[1]->pathIndex;
    // One ball on the mark, one under the cover, an element nearer than "render".
    game.inject("0", covered);
    auto ball = zuma.makeBall(2);
    ball->moveTo(mark);
    zuma.chain().push_back(std::move(ball));
    std::vector<uint32_t> pixels = drawZuma(zuma);
    EXPECT_TRUE(pixelNear(zumaPixel(pixels, path[size_t(mark)].x, path[size_t(mark)].y), 0xFF0000FFu, 8));
    EXPECT_TRUE(pixelNear(zumaPixel(pixels, path[size_t(covered)].x, path[size_t(covered)].y), 0xFFFFFFFFu, 8));
    // Without balls the mark shows, and nothing is drawn where the ball was.
    zuma.chain().clear();
    pixels = drawZuma(zuma);
    EXPECT_TRUE(pixelNear(zumaPixel(pixels, path[size_t(mark)].x, path[size_t(mark)].y), 0xFFFF00FFu, 8));
}
