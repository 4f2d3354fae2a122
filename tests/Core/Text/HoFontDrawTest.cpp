/*
 * Draws text with the repository's own demo fonts into an off-screen target and judges the pixels
 * read back. SetUp opens and clears the target, a test draws, and finish closes it and returns the
 * picture, so all drawing must come before finish. The checks compare the pixels with the layout,
 * with a committed picture, with a second way of drawing the same text, or count draw calls.
 */
#include "Core/Text/HoFont.h"
#include "Core/Text/HoFontList.h"
#include "Core/Text/HoLocalization.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Text/HoTextDrawing.h"
#include "Platform/Graphics/KBatch.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Text/KTrueText.h"
#include "support/RenderTest.h"
#include "support/TestEnvironment.h"
#include "Resources/TestResourceFixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Both sizes are built into the committed reference picture; after changing them it must be
// written again.
constexpr int kWidth = 320;
constexpr int kHeight = 160;

// Draws into an off-screen target of kWidth x kHeight and reads it back.
class TextFrame : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        target.makeRenderTarget(kWidth, kHeight);
        // A fatal failure here keeps the test body from running, so no test draws without its
        // target.
        ASSERT_TRUE(target.beginRenderToTarget());
        // Opaque black gives untouched pixels a brightness of 0, which the stray and lit counts
        // rely on.
        KRenderer::setClearColor(0, 0, 0, 1);
        KRenderer::clear();
    }
    std::vector<uint32_t> finish() {
        // Flushed while the target is still bound; text still waiting in the batch would otherwise
        // miss the picture.
        KRenderer::flush();
        target.endRenderToTarget();
        std::vector<uint32_t> pixels;
        target.readPixels(pixels);
        return pixels;
    }
    // Sums the three colour bytes and leaves out alpha: black gives 0 and white 765.
    static int brightness(uint32_t p) { return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255); }

    // Compares with a committed reference (written instead when HO_UPDATE_REFERENCES is set).
    void expectReference(const std::vector<uint32_t>& pixels, const char* name) {
        auto path = testsupport::sourceDir() / "tests/Core/fixtures" / name;
        // Only the presence of the variable counts, not its value. In this mode nothing is
        // compared, so the new picture has to be looked at by hand.
        if (std::getenv("HO_UPDATE_REFERENCES")) {
            std::filesystem::create_directories(path.parent_path());
            ASSERT_TRUE(KPngWriter::writeFile(path.string(), kWidth, kHeight, pixels.data()));
            return;
        }
        KGraphic reference;
        ASSERT_TRUE(reference.loadPicture(path.string())) << path;
        std::vector<uint32_t> expected;
        ASSERT_TRUE(reference.readPixels(expected));
        // Must be fatal, as the loop below reads expected at every index of pixels.
        ASSERT_EQ(expected.size(), pixels.size());
        int off = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (!pixelNear(pixels[i], expected[i], 24))
                ++off;
        // Up to 19 pixels may differ, which leaves room for small differences in rendering.
        EXPECT_LT(off, 20) << "pixels differing from " << name;
    }

    KGraphic target;
};

// Members are built in the order of their declaration: the base folder comes first so that the
// relative paths resolve, and the manager comes before the fonts that refer to it. Only font 1 is
// loaded.
struct DemoFonts {
    DemoFonts() : base(testsupport::sourceDir()), fonts(manager) {
        fonts.generate(2, true);
        fonts.useFont(1, true);
        localization.load();
    }
    testsupport::BaseFolder base;
    HoResourceManager manager{nullptr};
    HoFontList fonts;
    HoLocalization localization;
};

} // namespace

TEST_F(TextFrame, glyphsLandWhereTheLayoutPutsThem) {
    DemoFonts demo;
    KTrueText* face = demo.fonts.getFont(1);
    ASSERT_NE(face, nullptr);
    ASSERT_GT(face->glyphCount(), 150u);

    std::vector<KPlacedGlyph> placed;
    // Lays the text out with the same string and position as the drawing call, which gives the
    // boxes where light is expected.
    face->layoutLine("HI", 10, 20, 0, placed);
    face->setColor(1, 1, 1, 1);
    face->drawStringFromLeft("HI", 10, 20);
    auto pixels = finish();

    // Every glyph box has lit pixels; the frame outside the boxes stays black.
    ASSERT_EQ(placed.size(), 2u);
    for (const KPlacedGlyph& g : placed) {
        int lit = 0;
        for (int y = int(g.y); y <= int(g.y + g.glyph->bottom - g.glyph->top); ++y)
            for (int x = int(g.x); x <= int(g.x + g.glyph->right - g.glyph->left); ++x)
                lit += brightness(pixels[y * kWidth + x]) > 300;
        EXPECT_GT(lit, 20);
    }
    int stray = 0;
    // The allowed area starts two pixels left of and above the text's origin at (10, 20) and ends
    // two pixels past its measured width and at its height.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((x < 8 || x > 10 + face->getStringWidth("HI") + 2 || y < 18 || y > 20 + face->getHeight()) &&
                brightness(pixels[y * kWidth + x]) > 0)
                ++stray;
    EXPECT_EQ(stray, 0);
}

TEST_F(TextFrame, wrappedBoxOutlineAndLocalizedTextMatchTheReference) {
    DemoFonts demo;
    KTrueText* face = demo.fonts.getFont(1);
    ASSERT_NE(face, nullptr);
    HoTextDrawing drawing(HoTextView{});
    // The first colour is the outline and the second the text, so this is yellow with a blue edge.
    drawing.drawOutlinedTextBox(face, demo.localization.findText("greeting_fr"), 10, 310, 4, {0, 0, 1, 1},
                                {1, 1, 0, 1}, 1, true);
    drawing.drawOutlinedText(face, demo.localization.findText("greeting_ru"), 160, 120, 2, {1, 0, 0, 1},
                             {1, 1, 1, 1});
    auto pixels = finish();
    // Cyrillic glyphs drew: the red outline shows around white text in the lower band.
    int red = 0;
    // Row 110 starts a little above the Russian line at 120. The mask drops alpha, and the exact
    // match keeps out white text and blended edges, which also have red in them.
    for (int y = 110; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            red += (pixels[y * kWidth + x] & 0xFFFFFF) == 0xFF0000;
    EXPECT_GT(red, 30);
    expectReference(pixels, "text_reference.png");
}

// The outline, drawn as one grown picture per glyph, looks as the glyphs drawn at every offset
// within the width and the text on top.
TEST_F(TextFrame, anOutlineLooksAsTheTextDrawnAtEveryOffset) {
    DemoFonts demo;
    KTrueText* face = demo.fonts.getFont(1);
    ASSERT_NE(face, nullptr);
    const char* text = "Cleared: 12/40 Wg";
    HoTextDrawing drawing(HoTextView{});
    for (int width : {1, 2, 3}) {
        // Puts the three widths in bands of their own, at 4, 54 and 104.
        const float top = float(4 + (width - 1) * 50);
        drawing.drawOutlinedTextBox(face, text, 10, 160, top, {0, 0, 1, 1}, {1, 1, 0, 1}, width, false);
        face->setColor(0, 0, 1, 1);
        // Draws (2 * width + 1) squared copies, so 9, 25 and 49, in the right half. The shift of
        // 160 whole pixels lets column x be compared with column x + 160.
        for (int j = -width; j <= width; ++j)
            for (int i = -width; i <= width; ++i)
                face->drawMultiline(text, 170.f + float(i), 320.f + float(i), top + float(j), false);
        face->setColor(1, 1, 0, 1);
        face->drawMultiline(text, 170, 320, top, false);
    }
    auto pixels = finish();
    int lit = 0, off = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint32_t outlined = pixels[size_t(y) * kWidth + size_t(x)];
            const uint32_t copies = pixels[size_t(y) * kWidth + size_t(x) + 160];
            lit += brightness(outlined) > 0;
            off += !pixelNear(outlined, copies, 3);
        }
    // Without this, two empty halves would match and the test would pass.
    EXPECT_GT(lit, 500);
    EXPECT_EQ(off, 0);
}

TEST_F(TextFrame, oneDrawCallPerPageAndNothingWithoutAFont) {
    DemoFonts demo;
    HoTextDrawing drawing(HoTextView{});
    // Neither call has a font to draw with; both must return without harm.
    drawing.drawText(nullptr, "x", 0, 0, {});
    drawing.drawText(demo.fonts.getFont(2), "not loaded", 0, 0, {}); // font 2 was never used
    EXPECT_EQ(demo.fonts.getFont(2), nullptr);
    KTrueText* face = demo.fonts.getFont(1);
    ASSERT_NE(face, nullptr);
    // Sends out what is pending, so that the count taken next covers only the texts below.
    KRenderer::flush();
    const uint64_t calls = KRenderer::getDrawCallCount();
    drawing.drawText(face, "one page", 0, 0, {});
    // Outlined texts, outlines and glyphs alike, draw from one texture of their own.
    drawing.drawOutlinedTextBox(face, "Cleared: 3/40", 0, 300, 40, {0, 0, 0, 1}, {1, 1, 1, 1}, 1, false);
    drawing.drawOutlinedTextBox(face, "Gems", 0, 300, 80, {0, 0, 0, 1}, {1, 1, 0, 1}, 1, false);
    KRenderer::flush();
    // One call for the plain text from the font's page and one for both outlined texts together,
    // although their strings and colours differ.
    EXPECT_EQ(KRenderer::getDrawCallCount() - calls, 2u);
    // The pixels are not needed, but the target opened in SetUp has to be closed.
    finish();
}
