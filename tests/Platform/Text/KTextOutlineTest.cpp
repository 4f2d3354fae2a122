#include "Platform/Text/KTextOutline.h"

#include "Platform/Graphics/KGraphic.h"

#include <gtest/gtest.h>

namespace {

// A 4 x 2 page: a glyph of two half-covered texels side by side at (1, 0), and full cover elsewhere.
KPageCoverage page() { return {4, 2, {255, 128, 128, 255, 255, 255, 255, 255}}; }

KGlyph glyphAt(float left, float top, float right, float bottom, int page = 0) {
    KGlyph g;
    g.left = left;
    g.top = top;
    g.right = right;
    g.bottom = bottom;
    g.page = page;
    g.xOffset = 3;
    g.yOffset = 5;
    return g;
}

uint8_t alphaAt(const std::vector<uint32_t>& pixels, int stride, const KGlyph& g, int x, int y) {
    return static_cast<uint8_t>(pixels[size_t(g.top + y) * size_t(stride) + size_t(g.left + x)] >> 24);
}

} // namespace

// Each outline texel is what the glyph's copies at every offset up to the width cover together.
TEST(KTextOutline, coversWhatEveryOffsetCopyWouldCover) {
    const KTextOutline outline({glyphAt(1, 0, 2, 0)}, {page()}, 1);
    const KGlyph& g = outline.glyphs()[0];
    ASSERT_EQ(g.page, 0);
    EXPECT_EQ(g.right - g.left + 1, 4); // 2 wide, grown by 1 on each side
    EXPECT_EQ(g.bottom - g.top + 1, 3);
    EXPECT_EQ(g.xOffset, 2);
    EXPECT_EQ(g.yOffset, 4);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(outline.pages()[0]->readPixels(pixels)); // no context: the pixels wait for upload
    const int stride = static_cast<int>(outline.pages()[0]->getWidth());
    for (int y = 0; y < 3; ++y) {
        // The outer columns meet one texel's copies, the inner two both texels': 1 - (1 - a)^2.
        EXPECT_EQ(alphaAt(pixels, stride, g, 0, y), 128) << y;
        EXPECT_EQ(alphaAt(pixels, stride, g, 1, y), 192) << y;
        EXPECT_EQ(alphaAt(pixels, stride, g, 2, y), 192) << y;
        EXPECT_EQ(alphaAt(pixels, stride, g, 3, y), 128) << y;
    }
    // Cells keep a transparent gap, so that smooth sampling stays in one.
    EXPECT_EQ(pixels[size_t(g.top) * size_t(stride) + size_t(g.right + 1)] >> 24, 0u);
}

// Glyphs off their page, on a missing page or empty, get a record that draws nothing; widths
// are held to 1 .. kMaxWidth.
TEST(KTextOutline, badGlyphsDrawNothingAndWidthsAreHeld) {
    const KTextOutline outline(
        {glyphAt(3, 1, 4, 1), glyphAt(0, 0, 0, 0, 3), glyphAt(2, 0, 1, 0), glyphAt(-1, 0, 0, 0), glyphAt(0, 0, 0, 0)},
        {page()}, 0);
    EXPECT_EQ(outline.width(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(outline.glyphs()[size_t(i)].page, -1) << i;
    EXPECT_EQ(outline.glyphs()[4].page, 0);
    EXPECT_EQ(KTextOutline({}, {}, 1000).width(), KTextOutline::kMaxWidth);
}
