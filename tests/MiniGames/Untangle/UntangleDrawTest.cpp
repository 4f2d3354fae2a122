/*
 * Renders small Untangle scenes into a 256 x 256 frame and reads single pixels back to tell which
 * picture lies at a place. The fixture's backdrop is green, a loose string white and a tangled one
 * red, so one pixel gives a string's state. Each test starts a scene and loads its resources
 * before it draws; ticks bring the tangling up to date after pins or strings change.
 */
#include "UntangleFixture.h"

#include "support/RenderTest.h"

#include <gtest/gtest.h>

namespace {

constexpr int kFrameSize = 256;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// The frame is stored row by row: (70, 50) is index 50 * 256 + 70 = 12870. The place must lie
// inside the frame, since nothing checks it here.
uint32_t untanglePixel(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[size_t(y) * kFrameSize + size_t(x)];
}

std::vector<uint32_t> drawUntangle(UntangleFixture& game) {
    return MiniGameFixture::drawFrame(game.untangle(), kFrameSize, kFrameSize, 1);
}

} // namespace

TEST(UntangleDraw, StringsDrawAtTheirDepthInTheirStateAndGoAfterTheGameUnlessKept) {
    UntangleFixture game;
    // Blue appears in no other picture of the scene, so a blue pixel can only be the cover.
    game.game.writePicture("mg_untangle", "cover.png", 4, 4, kBlue);
    // A top string 1-2, and a cover nearer than the strings over its middle.
    game.start({"$untangle_pin_01 $untangle_pin_02", "$untangle_pin_04 $untangle_pin_03"}, "", "",
               "O cover:cover.png\nI cover.png\nW 20\nH 20\nX 1\nK 0 100\nY 1\nK 0 50\nZ 1\nK 0 10\n");
    HoSceneUntangle& untangle = game.untangle();
    untangle.loadResources();
    std::vector<uint32_t> pixels = drawUntangle(game);
    // The cover is 20 wide about x 100, so it hides x 90 to 110 of the string and leaves x 70
    // bare.
    EXPECT_TRUE(pixelNear(untanglePixel(pixels, 70, 50), kWhite, 8));
    EXPECT_TRUE(pixelNear(untanglePixel(pixels, 100, 50), kBlue, 8));
    EXPECT_TRUE(pixelNear(untanglePixel(pixels, 100, 100), kGreen, 8));
    // Pin 4 above the top string: the bottom string now crosses it.
    game.movePin(4, 100, 10);
    // The bottom string now runs from (100, 10) to (150, 150) and meets y 50 near x 114.
    game.ticks(1);
    ASSERT_TRUE(untangle.strings()[0]->tangled);
    pixels = drawUntangle(game);
    EXPECT_TRUE(pixelNear(untanglePixel(pixels, 70, 50), kRed, 8));
    // Untangled, the game is over and the strings go.
    game.movePin(4, 50, 150);
    game.ticks(1);
    ASSERT_FALSE(untangle.active());
    pixels = drawUntangle(game);
    EXPECT_TRUE(pixelNear(untanglePixel(pixels, 70, 50), kGreen, 8));
}

TEST(UntangleDraw, KeptStringsStayAfterTheGameAndOnePixelTilesStillAdvance) {
    for (int tileWidth : {1, 8}) {
        UntangleFixture game;
        // The fixture ties its strings before this text runs, and a pair already tied is not tied
        // twice; clearing first lets the string be made anew with the setting on.
        game.start({"$untangle_pin_01 $untangle_pin_02"}, " set #UNTANGLE_KEEP_STRINGS 1\n clear_untangle_strings\n"
                   " new_untangle_string $untangle_pin_01 $untangle_pin_02\n", "", "", tileWidth);
        HoSceneUntangle& untangle = game.untangle();
        untangle.loadResources();
        game.ticks(1);
        ASSERT_FALSE(untangle.active()) << tileWidth;
        const std::vector<uint32_t> pixels = drawUntangle(game);
        for (int x : {60, 100, 140})
            EXPECT_TRUE(pixelNear(untanglePixel(pixels, x, 50), kWhite, 8)) << tileWidth << " at " << x;
    }
}

TEST(UntangleDraw, StretchedStringsAreOnePictureFromPinToPin) {
    UntangleFixture game;
    game.start({}, " set #UNTANGLE_STRETCH_STRINGS 1\n clear_untangle_strings\n"
               " new_untangle_string $untangle_pin_01 $untangle_pin_03\n");
    HoSceneUntangle& untangle = game.untangle();
    untangle.loadResources();
    ASSERT_TRUE(untangle.strings()[0]->stretch);
    const std::vector<uint32_t> pixels = drawUntangle(game);
    // Strings turn by 1 - theta degrees: a long one drifts a degree off its line at the far end.
    for (int at : {60, 90})
        EXPECT_TRUE(pixelNear(untanglePixel(pixels, at, at), kWhite, 8)) << at;
    // On the same line but past pin 3 at (150, 150), where the picture must have ended.
    EXPECT_TRUE(pixelNear(untanglePixel(pixels, 180, 180), kGreen, 8));
}
