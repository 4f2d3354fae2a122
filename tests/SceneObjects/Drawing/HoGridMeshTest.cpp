/*
 * Checks HoGridMesh, which draws an image as a grid whose borders move in waves over time and can
 * shade the cells they squeeze. Most tests render through drawGrid and compare whole frames;
 * gridWave is also called directly to learn where the borders lie. Quads are gathered in the
 * shared HoQuadBatch, so a frame is read only after a flush.
 */
#include "support/RenderTest.h"

#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "SceneObjects/Drawing/HoGridMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// A plain texture over a graphic the test owns.
struct TestTexture {
    KGraphic graphic;
    HoTexture texture;

    TestTexture(const std::vector<uint32_t>& pixels, int width, int height) {
        // EXPECT rather than ASSERT, since a constructor cannot use the return that a fatal
        // assertion makes.
        EXPECT_TRUE(graphic.makePictureFromArray(pixels.data(), width, height, true));
        texture.graphic = &graphic;
        texture.width = float(width);
        texture.height = float(height);
    }
    ~TestTexture() {
        // Queued quads may still need this texture, so they are drawn first. Then the texture
        // gives up the graphic, which this struct owns.
        HoQuadBatch::instance().flushBatch();
        texture.graphic = nullptr;
    }
};

// Makes each pixel's position readable from its colour: (10, 5) has red 40, green 20 and blue 215.
// Sizes above 64 would overflow a byte, as 64 * 4 is 256.
std::vector<uint32_t> distinctColumns(int size) {
    std::vector<uint32_t> pixels(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[size_t(y * size + x)] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t(255 - x * 4);
    return pixels;
}

class GridTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buildTrigTables();
    }

    // Draws the 64 x 64 image over the whole window with the grid settings at time `time`.
    std::vector<uint32_t> drawGrid(TestTexture& t, const HoGridMeshSettings& grid, float time,
                                   const float source[4] = nullptr) {
        clear(0, 0, 0);
        static const float whole[4] = {0, 0, 64, 64};
        const float quad[8] = {0, 0, 64, 0, 64, 64, 0, 64};
        HoGridDraw request;
        request.grid = &grid;
        request.time = time;
        request.texture = &t.texture;
        request.quad = quad;
        // Without a source the full 64 x 64 image is used, so one texel falls on one pixel.
        request.source = source ? source : whole;
        HoGridMesh::draw(request);
        // Without this flush the quads could still be waiting in the batch when the frame is read.
        HoQuadBatch::instance().flushBatch();
        return frame();
    }

    TestTexture image{distinctColumns(64), 64, 64};
};

} // namespace

TEST_F(GridTest, withoutAmplitudeTheMeshIsThePlainImage) {
    const float source[8] = {0, 0, 64, 0, 64, 64, 0, 64};
    const float quad[8] = {0, 0, 64, 0, 64, 64, 0, 64};
    image.graphic.drawQuad(source, quad);
    const std::vector<uint32_t> plain = frame();
    HoGridMeshSettings grid;
    grid.columns = 4;
    grid.rows = 3;
    grid.columnAmplitude = grid.rowAmplitude = 0;
    // Three rows over 64 pixels put borders at 21.33 and 42.67, between pixels, and the result
    // must still match exactly. No cell is squeezed, so no shading mode may darken it.
    for (int mode : {1, 2, 3}) {
        grid.shading = uint8_t(mode);
        EXPECT_EQ(drawGrid(image, grid, 517), plain) << "shading mode " << mode;
    }
}

TEST_F(GridTest, wavesKeepOuterTextureBordersAndClampColumns) {
    float texture = -1, screen = -1;
    for (float time : {0.0f, 55.0f, 1234.0f}) {
        // The outer borders keep their texture position at exactly 0 and 1, so the image is never
        // cropped, while their screen position may sway by up to 0.03.
        HoGridMesh::gridWave(0, 4, time, 1, 3, texture, screen);
        EXPECT_EQ(texture, 0);
        EXPECT_NEAR(screen, 0, 0.03);
        HoGridMesh::gridWave(4, 4, time, 1, 3, texture, screen);
        EXPECT_EQ(texture, 1);
        EXPECT_NEAR(screen, 1, 0.03);
    }
    HoGridMeshSettings ten, twelve;
    ten.columns = 10;
    twelve.columns = 12;
    ten.columnAmplitude = twelve.columnAmplitude = 2;
    // Twelve columns must draw the same frame as ten, which shows that the count is capped at ten.
    EXPECT_EQ(drawGrid(image, twelve, 300), drawGrid(image, ten, 300));
}

TEST_F(GridTest, columnShadingDarkensCompressedColumns) {
    std::vector<uint32_t> white(64 * 64, 0xFFFFFFFFu);
    TestTexture plain(white, 64, 64);
    HoGridMeshSettings grid;
    grid.columns = 4;
    grid.columnAmplitude = 4;
    grid.shading = 2;
    grid.shadeColor = 0; // black
    // A time at which the waves squeeze one column to under half its share of the texture and
    // stretch another.
    float texture[5], screen[5];
    int squeezed = -1, stretched = -1;
    float time = 0;
    for (; time < 2000 && (squeezed < 0 || stretched < 0); ++time) {
        for (int i = 0; i <= 4; ++i)
            HoGridMesh::gridWave(i, 4, time, grid.columnSpeed, grid.columnAmplitude, texture[i], screen[i]);
        // Reset at each time, so that both columns are found in the same frame and one drawing can
        // show them together.
        squeezed = stretched = -1;
        for (int i = 0; i < 4; ++i) {
            // The column's share of the screen over its share of the texture: 0.1 of the screen
            // for 0.25 of the texture gives 0.4, which counts as squeezed.
            const float ratio = (screen[i + 1] - screen[i]) / (texture[i + 1] - texture[i]);
            if (ratio < 0.5f)
                squeezed = i;
            if (ratio >= 1)
                stretched = i;
        }
    }
    ASSERT_GE(squeezed, 0);
    ASSERT_GE(stretched, 0);
    // The loop adds one more to time after the round that found both columns, so this returns to
    // the time that matches the stored borders.
    --time;
    const std::vector<uint32_t> pixels = drawGrid(plain, grid, time);
    // Reads the green byte, which is enough because white shaded towards black stays grey.
    auto brightness = [&](int x, int y) { return int((pixels[size_t(y * 64 + x)] >> 8) & 0xFF); };
    // Just right of each column's left border, on the top row.
    const int squeezedX = int(std::ceil(screen[squeezed] * 64)) + 1, stretchedX = int(std::ceil(screen[stretched] * 64)) + 1;
    // A ratio below 0.5 must leave less than half the brightness at the left border, while an
    // unsqueezed column stays almost white.
    EXPECT_LT(brightness(squeezedX, 1), 128);
    EXPECT_GT(brightness(stretchedX, 1), 240);
}

TEST_F(GridTest, degenerateFramesDrawNothingOrStayUnshaded) {
    HoGridMeshSettings grid;
    grid.columns = 4;
    grid.rows = 4;
    grid.shading = 2;
    // Left and right are both 10, so the source has no width and nothing may be drawn, although
    // the target quad still fills the window.
    const float empty[4] = {10, 0, 10, 64};
    const std::vector<uint32_t> black(64 * 64, 0xFF000000u);
    EXPECT_EQ(drawGrid(image, grid, 10, empty), black) << "zero-width frame";
    const float flat[4] = {0, 20, 64, 20};
    EXPECT_EQ(drawGrid(image, grid, 10, flat), black) << "zero-height frame";

    // Amplitudes this large clamp inner texture borders onto the outer ones: two borders at
    // one texture position count as unshaded rather than dividing by zero.
    std::vector<uint32_t> white(64 * 64, 0xFFFFFFFFu);
    TestTexture plain(white, 64, 64);
    grid.columnAmplitude = grid.rowAmplitude = 200;
    for (int mode : {2, 3}) {
        grid.shading = uint8_t(mode);
        const std::vector<uint32_t> pixels = drawGrid(plain, grid, 10);
        // One fully white pixel is enough to show that some cell was drawn without shading.
        EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 0) << "mode " << mode;
    }
}
