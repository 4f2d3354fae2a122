#include "Platform/Text/KTextOutline.h"

#include "Platform/Graphics/KGraphic.h"

#include <gtest/gtest.h>

namespace {

// A 4 x 2 page: a glyph of two half-covered texels side by side at (1, 0), in two colours, and
// full cover elsewhere.
KPagePixels page() {
    return {4, 2, {0xFFFFFFFF, 0x80FF0000, 0x8000FF00, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
}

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

uint32_t pixelAt(const KTextOutline& outline, const KGlyph& g, int x, int y) {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(outline.pages()[size_t(g.page)]->readPixels(pixels)); // no context: the pixels wait for upload
    const size_t stride = size_t(outline.pages()[size_t(g.page)]->getWidth());
    return pixels[size_t(g.top + float(y)) * stride + size_t(g.left + float(x))];
}

} // namespace

// Each outline texel is what the glyph's copies at every offset up to the width cover together;
// the glyph's own picture lies on the same page.
TEST(KTextOutline, coversWhatEveryOffsetCopyWouldCoverBesideTheGlyph) {
    const KTextOutline outline({glyphAt(1, 0, 2, 0)}, {page()}, 1);
    const KGlyph& grown = outline.outlines()[0];
    ASSERT_EQ(grown.page, 0);
    EXPECT_EQ(grown.right - grown.left + 1, 4); // 2 wide, grown by 1 on each side
    EXPECT_EQ(grown.bottom - grown.top + 1, 3);
    EXPECT_EQ(grown.xOffset, 2);
    EXPECT_EQ(grown.yOffset, 4);
    for (int y = 0; y < 3; ++y) {
        // The outer columns meet one texel's copies, the inner two both texels': 1 - (1 - a)^2.
        EXPECT_EQ(pixelAt(outline, grown, 0, y), 0x80FFFFFFu) << y;
        EXPECT_EQ(pixelAt(outline, grown, 1, y), 0xC0FFFFFFu) << y;
        EXPECT_EQ(pixelAt(outline, grown, 2, y), 0xC0FFFFFFu) << y;
        EXPECT_EQ(pixelAt(outline, grown, 3, y), 0x80FFFFFFu) << y;
    }
    // Cells keep a transparent gap, so that smooth sampling stays in one.
    EXPECT_EQ(pixelAt(outline, grown, 4, 0) >> 24, 0u);
    const KGlyph& own = outline.plain()[0];
    ASSERT_EQ(own.page, 0);
    EXPECT_EQ(own.right - own.left + 1, 2);
    EXPECT_EQ(own.xOffset, 3);
    EXPECT_EQ(pixelAt(outline, own, 0, 0), 0x80FF0000u);
    EXPECT_EQ(pixelAt(outline, own, 1, 0), 0x8000FF00u);
}

// Glyphs off their page, on a missing page or empty, get records that draw nothing; widths are
// held to 1 .. kMaxWidth.
TEST(KTextOutline, badGlyphsDrawNothingAndWidthsAreHeld) {
    const KTextOutline outline(
        {glyphAt(3, 1, 4, 1), glyphAt(0, 0, 0, 0, 3), glyphAt(2, 0, 1, 0), glyphAt(-1, 0, 0, 0), glyphAt(0, 0, 0, 0)},
        {page()}, 0);
    EXPECT_EQ(outline.width(), 1);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(outline.outlines()[i].page, -1) << i;
        EXPECT_EQ(outline.plain()[i].page, -1) << i;
    }
    EXPECT_EQ(outline.outlines()[4].page, 0);
    EXPECT_EQ(outline.plain()[4].page, 0);
    EXPECT_EQ(KTextOutline({}, {}, 1000).width(), KTextOutline::kMaxWidth);
}
