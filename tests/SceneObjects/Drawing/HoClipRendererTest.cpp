/*
 * Checks HoClipRenderer, which cuts images to the quad of a current mask, multiplies in the mask's
 * alpha and can also limit drawing with a stencil. The renderer is one shared instance that keeps
 * its mask between calls, so the fixture clears it around each test. Tests set a mask first, then
 * either examine the points from clipQuad or draw and read pixels back. Most masks are
 * axis-aligned, so the expected edges can be worked out by hand.
 */
#include "support/RenderTest.h"

#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoAtlas.h"
#include "Core/Graphics/HoAtlasTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "SceneObjects/Drawing/HoClipRenderer.h"
#include "SceneObjects/Drawing/HoTransform.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

// The position is the centre, not a corner: (20, 20) with size 40 x 40 covers (0, 0) to (40, 40).
// The angle is in degrees.
HoTransform placement(float x, float y, float w, float h, float angle = 0) {
    HoTransform t;
    t.x.setNumber(x);
    t.y.setNumber(y);
    t.width.setNumber(w);
    t.height.setNumber(h);
    t.angle.setNumber(angle);
    return t;
}

// Writes x, y pairs in the order top left, top right, bottom right, bottom left, so neighbouring
// pairs share an edge.
void axisQuad(float left, float top, float right, float bottom, float quad[8]) {
    const float q[8] = {left, top, right, top, right, bottom, left, bottom};
    std::copy(q, q + 8, quad);
}

// Twice the signed area of a polygon.
float area(const float* points, int count) {
    // The cross products of neighbouring points add up to twice the area, with a sign that depends
    // on the winding. A 10 x 10 square sums to 200 or -200, and the result is 100 either way.
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        sum += points[i * 2] * points[j * 2 + 1] - points[j * 2] * points[i * 2 + 1];
    }
    return std::fabs(sum) / 2;
}

// Inside (or on) a convex quad, whatever its winding.
bool insideQuad(const float quad[8], float x, float y, float tolerance = 1e-3f) {
    // Dividing the cross product by the edge length gives the distance from that edge, with
    // opposite signs on its two sides. A point is inside when the distances don't have both signs.
    // A positive tolerance widens the quad by that distance and a negative one shrinks it.
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const float ex = quad[j * 2] - quad[i * 2], ey = quad[j * 2 + 1] - quad[i * 2 + 1];
        const float cross = (ex * (y - quad[i * 2 + 1]) - ey * (x - quad[i * 2])) / std::hypot(ex, ey);
        positive += cross > tolerance;
        negative += cross < -tolerance;
    }
    return positive == 0 || negative == 0;
}

class ClipTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buildTrigTables();
        clipper.clearMask();
    }
    // Runs even when an ASSERT ends a test early, so neither a mask nor a stencil is left in the
    // shared instance for the next test.
    void TearDown() override {
        clipper.clearMask();
        clipper.endStencilMask();
        RenderTest::TearDown();
    }

    // A mask of `size` x `size`: alpha 255 in the right half, 128 in the left.
    void makeMask(KGraphic& mask, int size) {
        std::vector<uint32_t> pixels(size_t(size) * size);
        for (int i = 0; i < size * size; ++i)
            pixels[size_t(i)] = (i % size) < size / 2 ? 0x80FFFFFFu : 0xFFFFFFFFu;
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void; a failure ends the helper, not the calling test.
        ASSERT_TRUE(mask.makePictureFromArray(pixels.data(), size, size, true));
    }

    HoClipRenderer& clipper = HoClipRenderer::instance();
};

} // namespace

TEST_F(ClipTest, clipsQuadsAgainstTheMaskQuad) {
    KGraphic maskGraphic;
    makeMask(maskGraphic, 8);
    const float maskFrame[4] = {0, 0, 8, 8};
    float out[HoClipRenderer::kMaxClipPoints * 2];
    float quad[8];
    axisQuad(10, 10, 20, 20, quad);
    EXPECT_EQ(clipper.clipQuad(quad, out), 0) << "no mask";

    // Mask quad (0, 0)-(40, 40).
    clipper.setMaskImage(placement(20, 20, 40, 40), nullptr, &maskGraphic, maskFrame);
    ASSERT_EQ(clipper.clipQuad(quad, out), 4);
    // Compared as sets, because the clipper may start at another corner or go round the other way.
    std::set<std::pair<float, float>> corners, clipped;
    for (int i = 0; i < 4; ++i) {
        corners.insert({quad[i * 2], quad[i * 2 + 1]});
        clipped.insert({out[i * 2], out[i * 2 + 1]});
    }
    EXPECT_EQ(clipped, corners) << "inside: the same corners";

    axisQuad(50, 50, 60, 60, quad);
    EXPECT_EQ(clipper.clipQuad(quad, out), 0) << "outside";

    axisQuad(30, 10, 50, 20, quad);
    int count = clipper.clipQuad(quad, out);
    // The mask ends at x = 40, so 10 x 10 units remain. The clipper may add points along an edge,
    // so the area is checked rather than an exact count.
    EXPECT_GE(count, 4);
    EXPECT_NEAR(area(out, count), 100, 1e-3) << "half covered: the covered half";

    // A mask turned 45 degrees over a square of the same centre cuts an octagon.
    clipper.setMaskImage(placement(20, 20, 40, 40, 45), nullptr, &maskGraphic, maskFrame);
    float mask[8];
    placement(20, 20, 40, 40, 45).getQuad(mask);
    // This square's corners lie about 25.5 from the common centre and the turned mask's edges only
    // 20, so each corner is cut off.
    axisQuad(2, 2, 38, 38, quad);
    count = clipper.clipQuad(quad, out);
    EXPECT_GE(count, 5);
    EXPECT_LE(count, HoClipRenderer::kMaxClipPoints);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(insideQuad(quad, out[i * 2], out[i * 2 + 1])) << "point " << i;
        EXPECT_TRUE(insideQuad(mask, out[i * 2], out[i * 2 + 1])) << "point " << i;
    }
}

TEST_F(ClipTest, turnedQuadsNeverOverflowTheOutput) {
    KGraphic maskGraphic;
    makeMask(maskGraphic, 8);
    const float maskFrame[4] = {0, 0, 8, 8};
    // Two floats longer than the limit, so that a write just past the last allowed point lands in
    // a marker value instead of other memory.
    float out[HoClipRenderer::kMaxClipPoints * 2 + 2];
    for (int step = 0; step < 720; ++step) {
        const float angle = float(step) * 0.5f;
        clipper.setMaskImage(placement(20, 20, 30, 30, angle), nullptr, &maskGraphic, maskFrame);
        float quad[8];
        // Almost the same centre and size as the mask, so at some angles the edges nearly
        // coincide, which is where rounding can produce extra points. The opposite turn varies the
        // angle between them: at step 100 the mask is at 50 degrees and this quad at -35.
        placement(20.001f, 19.999f, 30, 30, -angle * 0.7f).getQuad(quad);
        // Written afresh at each step, so an overrun is reported with the angle that caused it.
        out[HoClipRenderer::kMaxClipPoints * 2] = -1234;
        const int count = clipper.clipQuad(quad, out);
        ASSERT_LE(count, HoClipRenderer::kMaxClipPoints) << angle;
        ASSERT_EQ(out[HoClipRenderer::kMaxClipPoints * 2], -1234) << angle;
    }
}

TEST_F(ClipTest, maskedDrawingMultipliesTheMaskAlphaInsideOnly) {
    KGraphic image, maskGraphic;
    std::vector<uint32_t> red(64, 0xFFFF0000u);
    ASSERT_TRUE(image.makePictureFromArray(red.data(), 8, 8, true));
    makeMask(maskGraphic, 8);
    const float maskFrame[4] = {0, 0, 8, 8};
    const float source[4] = {0, 0, 8, 8};
    clear(0, 0, 1);
    // Mask over (16, 16)-(48, 48); the image covers (0, 0)-(64, 64).
    clipper.setMaskImage(placement(32, 32, 32, 32), nullptr, &maskGraphic, maskFrame);
    float quad[8];
    axisQuad(0, 0, 64, 64, quad);
    clipper.drawClipped(&image, source, quad);
    EXPECT_TRUE(pixelNear(pixel(4, 4), 0xFF0000FF, 0)) << "outside untouched";
    EXPECT_TRUE(pixelNear(pixel(40, 30), 0xFFFF0000, 1)) << "opaque mask half";
    // Alpha 128 over the blue background gives red 128 (0x80) and leaves blue 127 (0x7F). The
    // tolerance of 2 allows for rounding in the blend.
    EXPECT_TRUE(pixelNear(pixel(20, 30), 0xFF80007F, 2)) << "half-transparent mask half";
}

TEST_F(ClipTest, cutCornersKeepTheirPlaceInTheSource) {
    // Eight columns of distinct colours; the clipped part must show the same columns as the
    // whole image would at those pixels.
    std::vector<uint32_t> columns(64);
    // Red rises and blue falls by 32 per column, so column 3 has red 96 and blue 159, and a shift
    // by one column shows up.
    for (int i = 0; i < 64; ++i)
        columns[size_t(i)] = 0xFF000000u | uint32_t((i % 8) * 32) << 16 | uint32_t(255 - (i % 8) * 32);
    KGraphic image, maskGraphic;
    ASSERT_TRUE(image.makePictureFromArray(columns.data(), 8, 8, true));
    std::vector<uint32_t> opaque(16, 0xFFFFFFFFu);
    ASSERT_TRUE(maskGraphic.makePictureFromArray(opaque.data(), 4, 4, true));
    const float maskFrame[4] = {0, 0, 4, 4};
    const float source[4] = {0, 0, 8, 8};
    float quad[8];
    axisQuad(0, 0, 64, 32, quad);
    // The unclipped image serves as the reference and is read back before the window is cleared.
    image.drawQuad(std::array<float, 8>{0, 0, 8, 0, 8, 8, 0, 8}.data(), quad);
    const std::vector<uint32_t> whole = frame();
    clear(0, 0, 0);
    // The mask spans x 24 to 56, and each image column is 8 pixels wide. If the whole source were
    // squeezed into the cut part, pixel 26 would show column 0 instead of column 3.
    clipper.setMaskImage(placement(40, 16, 32, 32, 0), nullptr, &maskGraphic, maskFrame);
    clipper.drawClipped(&image, source, quad);
    const std::vector<uint32_t> cut = frame();
    for (int x = 26; x < 54; x += 3)
        EXPECT_TRUE(pixelNear(cut[size_t(16 * kSize + x)], whole[size_t(16 * kSize + x)], 0)) << x;
    EXPECT_TRUE(pixelNear(cut[size_t(16 * kSize + 20)], 0xFF000000, 0));
}

TEST_F(ClipTest, atlasSpriteMaskReadsItsPage) {
    // Page 16 x 8: the sprite's pixels sit at (8, 0), trimmed by 2 on the left of a 10 x 8 image.
    std::vector<uint32_t> page(128, 0x00FFFFFFu);
    // The left half of the sprite's stored pixels gets alpha 128 and the right half 255; the rest
    // of the page is transparent.
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            page[size_t(y * 16 + x)] = x < 12 ? 0x80FFFFFFu : 0xFFFFFFFFu;
    KGraphic pageGraphic, image;
    ASSERT_TRUE(pageGraphic.makePictureFromArray(page.data(), 16, 8, true));
    std::vector<uint32_t> red(16, 0xFFFF0000u);
    ASSERT_TRUE(image.makePictureFromArray(red.data(), 4, 4, true));
    HoAtlasTextureInfo info;
    info.fullWidth = 10;
    info.fullHeight = 8;
    info.trimLeft = 2;
    HoAtlasTexture sprite;
    sprite.sprite = &info;
    sprite.graphic = &pageGraphic;
    sprite.pageX = 8;
    sprite.width = 10;
    sprite.height = 8;
    const float maskFrame[4] = {0, 0, 10, 8};
    const float source[4] = {0, 0, 4, 4};
    // Mask image over (12, 16)-(52, 48): 4 units per pixel, the trimmed margin is x < 20.
    clipper.setMaskImage(placement(32, 32, 40, 32), &sprite, &pageGraphic, maskFrame);
    float quad[8];
    axisQuad(0, 0, 64, 64, quad);
    clipper.drawClipped(&image, source, quad);
    // The page graphic belongs to the test, so the sprite lets go of it before being destroyed.
    sprite.graphic = nullptr;
    // Pixel 16 falls on image column (16 - 12) / 4 = 1, inside the trimmed 2. Pixel 26 falls on
    // column 3, which is page column 9 with half alpha, and pixel 44 on column 8, which is page
    // column 14 and opaque.
    EXPECT_TRUE(pixelNear(pixel(16, 30), 0xFF000000, 0)) << "trimmed margin";
    EXPECT_TRUE(pixelNear(pixel(26, 30), 0xFF800000, 2)) << "half alpha part";
    EXPECT_TRUE(pixelNear(pixel(44, 30), 0xFFFF0000, 1)) << "opaque part";
}

TEST_F(ClipTest, maskWithoutImageDrawsNothing) {
    KGraphic image;
    std::vector<uint32_t> red(16, 0xFFFF0000u);
    ASSERT_TRUE(image.makePictureFromArray(red.data(), 4, 4, true));
    const float source[4] = {0, 0, 4, 4};
    float quad[8];
    axisQuad(0, 0, 64, 64, quad);
    clipper.setMaskWithoutImage();
    clipper.drawClipped(&image, source, quad);
    // The same 4 x 4 source area as above, but drawMaskedQuad takes it as four corner points where
    // drawClipped takes four numbers.
    const float corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    clipper.drawMaskedQuad(&image, corners, quad);
    EXPECT_TRUE(pixelNear(pixel(32, 32), 0xFF000000, 0));

    // A mask whose image is not loaded clips to its quad without shaping the alpha.
    const float maskFrame[4] = {0, 0, 8, 8};
    // Unlike setMaskWithoutImage, this leaves a usable quad from (16, 16) to (48, 48), so a
    // missing graphic still lets the image show there at full strength.
    clipper.setMaskImage(placement(32, 32, 32, 32), nullptr, nullptr, maskFrame);
    clipper.drawClipped(&image, source, quad);
    clipper.drawMaskedQuad(&image, corners, quad);
    EXPECT_TRUE(pixelNear(pixel(32, 32), 0xFFFF0000, 0));
    EXPECT_TRUE(pixelNear(pixel(8, 8), 0xFF000000, 0));
}

TEST_F(ClipTest, stencilLetsDrawingThroughInsideTheQuadOnly) {
    KGraphic solid;
    float crop[8];
    placement(32, 32, 20, 20, 30).getQuad(crop);
    clipper.beginStencilMask(crop);
    solid.fillRect(0, 0, 64, 64, 1, 1, 1, 1);
    std::vector<uint32_t> pixels = frame();
    for (int y = 0; y < kSize; y += 2)
        for (int x = 0; x < kSize; x += 2) {
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            // In the quad widened by 1 but not in the quad shrunk by 1 means within a pixel of an
            // edge, where coverage depends on rasterisation.
            if (insideQuad(crop, cx, cy, 1.0f) && !insideQuad(crop, cx, cy, -1.0f))
                continue; // on the edge
            const bool inside = insideQuad(crop, cx, cy, 0);
            ASSERT_EQ(pixels[size_t(y * kSize + x)], inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    clipper.endStencilMask();
    // Pixel (1, 1) lies outside the crop, so it turns green only if the stencil no longer applies.
    solid.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
    EXPECT_TRUE(pixelNear(pixel(1, 1), 0xFF00FF00, 0)) << "stencil test off again";
}
