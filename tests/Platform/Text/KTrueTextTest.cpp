/*
 * Checks glyph lookup, measuring, wrapping, layout and caret placement on faces built from made-up
 * metrics, so expected values are plain sums and no font file is needed. The table of drawable
 * characters is static and shared by all faces, so its test sets it before reading it.
 */
#include "Platform/Text/KTrueText.h"

#include <gtest/gtest.h>

namespace {

// A face whose glyphs are all 10 wide (advance 10), line height 20.
KTrueText makeFace(std::initializer_list<uint32_t> codes) {
    std::vector<KGlyph> glyphs;
    for (uint32_t c : codes) {
        KGlyph g;
        g.codePoint = c;
        g.advance = 10;
        g.xOffset = 1;
        g.yOffset = 2;
        glyphs.push_back(g);
    }
    KTrueText face;
    face.setGlyphs(std::move(glyphs), 20);
    return face;
}

} // namespace

TEST(KTrueText, glyphIndexAcrossBlocks) {
    KTrueText face = makeFace({32, 65, 66, 2047, 2048, 0x416, 0x1F600});
    EXPECT_EQ(face.findGlyph(65)->codePoint, 65u);
    EXPECT_EQ(face.findGlyph(2048)->codePoint, 2048u);
    EXPECT_EQ(face.findGlyph(0x1F600)->codePoint, 0x1F600u);
    // A missing code gives null, even with its neighbour 66 present.
    EXPECT_EQ(face.findGlyph(67), nullptr);
    EXPECT_EQ(face.findGlyph(0x10FFFF), nullptr);
}

TEST(KTrueText, measuresAndWraps) {
    KTrueText face = makeFace({32, 'a', 'b', 'c', 0x416});
    EXPECT_EQ(face.getStringWidth("abc"), 30);
    EXPECT_EQ(face.getStringWidth("a\xD0\x96"), 20); // Cyrillic Zhe is one character
    // Spacing follows the last character too: 3 * (10 + 2) = 36.
    EXPECT_EQ(face.getStringWidth("abc", 2), 36);

    // "aa bb" is 50 wide and fits in 55. The ranges are half open, and the space at 5 belongs to
    // neither line.
    auto lines = face.wrapLines("aa bb cc", 55);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<size_t, size_t>(0, 5))); // "aa bb"
    EXPECT_EQ(lines[1], (std::pair<size_t, size_t>(6, 8))); // "cc"
    EXPECT_EQ(face.getMultilineHeight("aa bb cc", 0, 55), 40);
    face.setLineSpacing(5);
    // Line spacing counts after the last line too: 2 * (20 + 5) = 50.
    EXPECT_EQ(face.getMultilineHeight("aa bb cc", 0, 55), 50);

    // A word longer than the box is cut; explicit line ends break.
    EXPECT_EQ(face.wrapLines("aaaaaa", 30).size(), 2u);
    EXPECT_EQ(face.wrapLines("a\nb", 100).size(), 2u);
}

TEST(KTrueText, layoutCentresLinesAndSkipsMissingGlyphs) {
    KTrueText face = makeFace({32, 'a', 'b'});
    std::vector<KPlacedGlyph> placed;
    face.layoutBox("ab a", 0, 100, 50, true, 0, placed);
    // The space advances the pen but places no glyph.
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].x, 30 + 1); // (100 - 40) / 2 plus the x offset
    EXPECT_EQ(placed[0].y, 52);

    placed.clear();
    face.layoutLine("a?b", 0, 0, 0, placed);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].x, 11); // the unknown character advances nothing
    // The index still counts the skipped character.
    EXPECT_EQ(placed[1].charIndex, 2u);
}

TEST(KTrueText, drawableCharacterTable) {
    KTrueText::setCharacterSets({});
    EXPECT_EQ(KTrueText::drawableCount(), 96u);
    EXPECT_TRUE(KTrueText::isDrawable('~'));
    EXPECT_FALSE(KTrueText::isDrawable(0xE9));
    KTrueText::setCharacterSets({"\xC3\xA9\xC3\xA9z\xEF\xBB\xBF"}); // é twice, z, BOM
    // Only é is new: z is already among the 96, the repeat counts once and the BOM is ignored.
    EXPECT_EQ(KTrueText::drawableCount(), 97u);
    EXPECT_TRUE(KTrueText::isDrawable(0xE9));
    EXPECT_FALSE(KTrueText::isDrawable(0xFEFF));
}

// The caret goes to the nearer side of a glyph: 4 is left of the middle at 5, 6 is right of it.
// Left of the text gives -1, past its end the length.
TEST(KTrueText, hitTestPlacesCaret) {
    KTrueText face = makeFace({'a'});
    EXPECT_EQ(face.hitTest("aaa", -1), -1);
    EXPECT_EQ(face.hitTest("aaa", 4), 0);
    EXPECT_EQ(face.hitTest("aaa", 6), 1);
    EXPECT_EQ(face.hitTest("aaa", 100), 3);
}
