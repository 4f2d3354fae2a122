/*
 * Draws small scenes through KGraphic, KBatch and KRenderer, reads the pixels back from the window
 * or a render target and compares them with computed colours, with a tolerance where rounding or
 * blending comes in. Draws are queued and may share a draw call, so several tests check that
 * order, colours, shader constants and blend modes survive the queueing. KRenderer holds global
 * state such as transforms, clip rectangle, stencil settings and the current pixel shader, which
 * the tests switch back once they have used it. Colours are 0xAARRGGBB.
 */
#include "support/RenderTest.h"

#include "Platform/Graphics/KBatch.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"
#include "Platform/Graphics/KPixelShader.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KWindow.h"

#include <cmath>
#include <thread>

namespace {

// A w x h graphic of one colour.
void makeSolid(KGraphic& graphic, uint32_t color, int w = 4, int h = 4) {
    std::vector<uint32_t> pixels(size_t(w) * h, color);
    ASSERT_TRUE(graphic.makePictureFromArray(pixels.data(), w, h, true));
}

uint32_t argb(double r, double g, double b) {
    // Clamps as the framebuffer does, so an additive sum above 1 ends at 255. 0.25 becomes 63.75
    // and rounds to 64.
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

} // namespace

TEST_F(RenderTest, fillsAndClearsExactRectangles) {
    clear(1, 0, 0);
    EXPECT_TRUE(pixelNear(pixel(5, 5), 0xFFFF0000, 0));
    KGraphic solid;
    // The arguments are two corners, and the right and bottom edges are left out: columns 10 to 29
    // and rows 20 to 39 are filled.
    solid.fillRect(10, 20, 30, 40, 0, 0, 1, 1);
    EXPECT_TRUE(pixelNear(pixel(10, 20), 0xFF0000FF, 0));
    EXPECT_TRUE(pixelNear(pixel(29, 39), 0xFF0000FF, 0));
    EXPECT_TRUE(pixelNear(pixel(30, 39), 0xFFFF0000, 0));
    EXPECT_TRUE(pixelNear(pixel(10, 19), 0xFFFF0000, 0));
}

TEST_F(RenderTest, blendModesFollowTheirFormulas) {
    // Destination (0.2, 0.4, 0.8); source colour (0.6, 0.5, 0.1) at alpha 0.5.
    const double d[3] = {0.2, 0.4, 0.8}, s[3] = {0.6, 0.5, 0.1}, a = 0.5;
    struct Case {
        const char* name;
        int mode;
        bool preset;
        double (*formula)(double s, double d, double a);
    };
    const Case cases[] = {
        {"normal", 0, false, [](double s, double d, double a) { return s * a + d * (1 - a); }},
        {"erase", 1, false, [](double, double d, double a) { return d * (1 - a); }},
        {"additive", 2, false, [](double s, double d, double a) { return s * a + d; }},
        {"destination colour", 3, false, [](double s, double d, double) { return s * d + d * (1 - d); }},
        {"preset normal", K_PRESET_NORMAL, true, [](double s, double d, double a) { return s * a + d * (1 - a); }},
        {"preset additive", K_PRESET_ADDITIVE, true, [](double s, double d, double a) { return s * a + d; }},
        {"preset erase", K_PRESET_ERASE, true, [](double, double d, double a) { return d * (1 - a); }},
    };
    KGraphic white;
    makeSolid(white, 0xFFFFFFFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(float(d[0]), float(d[1]), float(d[2]));
        if (c.preset)
            white.setBlendPreset(c.mode);
        else
            white.setBlendMode(c.mode);
        white.setColor(float(s[0]), float(s[1]), float(s[2]), float(a));
        white.stretchBlit(0, 0, 4, 4, 0, 0, 16, 16);
        // Expected from the bytes the framebuffer really holds.
        double dq[3], sq[3];
        // 0.1 doesn't fit eight bits exactly: 25.5 of 255 counts as 26. Working from the plain
        // fractions would use up part of the tolerance of 1.
        for (int i = 0; i < 3; ++i) {
            dq[i] = std::round(d[i] * 255) / 255;
            sq[i] = std::round(s[i] * 255) / 255;
        }
        // For "normal" the red channel is 0.6 * 0.5 + 0.2 * 0.5 = 0.4, byte 102. The formulas
        // cover colour only, so the alpha read back is set to FF before the comparison.
        const uint32_t expected =
            argb(c.formula(sq[0], dq[0], a), c.formula(sq[1], dq[1], a), c.formula(sq[2], dq[2], a));
        EXPECT_TRUE(pixelNear(pixel(8, 8) | 0xFF000000u, expected, 1));
    }
}

TEST_F(RenderTest, drawOrderHoldsAcrossBatchFlushes) {
    KGraphic red, green;
    makeSolid(red, 0xFFFF0000);
    makeSolid(green, 0xFF00FF00);
    KBatch batch;
    // 1500 quads per texture overrun the batch's capacity; each pixel column shows the last one drawn.
    for (int round = 0; round < 3; ++round) {
        // Red, green, red: the last round covers all eight columns, so green at the end would mean
        // that an earlier batch was drawn late.
        KGraphic& g = round % 2 ? green : red;
        batch.beginBatch(&g);
        for (int i = 0; i < 1500; ++i) {
            const float x = float(i % 8) * 4;
            const float quad[8] = {x, 0, x + 4, 0, x + 4, 8, x, 8};
            batch.drawRect(0, 0, 4, 4, quad);
        }
        // A direct draw in between goes after the queued quads.
        if (round == 1)
            red.blit(0, 0, 4, 4, 0, 0);
        batch.endBatch();
    }
    EXPECT_TRUE(pixelNear(pixel(1, 1), 0xFFFF0000, 0));
    EXPECT_TRUE(pixelNear(pixel(30, 4), 0xFFFF0000, 0));
    batch.beginBatch(&green);
    const float quad[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    batch.drawRect(0, 0, 4, 4, quad);
    // Covers pixel (2, 2) alone. If the green quad still waits in the open batch, it has to be
    // sent first, or it would paint over the blue.
    red.fillRect(2, 2, 3, 3, 0, 0, 1, 1); // direct draw after a batched quad of the same frame
    batch.endBatch();
    EXPECT_TRUE(pixelNear(pixel(0, 0), 0xFF00FF00, 0));
    EXPECT_TRUE(pixelNear(pixel(2, 2), 0xFF0000FF, 0));
}

TEST_F(RenderTest, batchQuadsWithCornerColoursJoinTheBatch) {
    KGraphic white;
    makeSolid(white, 0xFFFFFFFF, 8, 8);
    KBatch batch;
    // Sends whatever was queued earlier, so that it falls into the count taken next and not into
    // the difference. The second flush does the same for the batch before the count is read again.
    KRenderer::flush();
    const uint64_t calls = KRenderer::getDrawCallCount();
    batch.beginBatch(&white);
    batch.setColor(0, 1, 0, 1);
    const float plain[8] = {32, 0, 64, 0, 64, 32, 32, 32};
    batch.drawRect(0, 0, 8, 8, plain);
    const float source[8] = {0, 0, 8, 0, 8, 8, 0, 8};
    const float quad[8] = {0, 0, 32, 0, 32, 32, 0, 32};
    // Four RGBA values in the order of the quad's corners: red top left, green top right, blue
    // bottom right, white bottom left. They stand in place of the batch colour and aren't
    // multiplied by it, or the red corner would turn black.
    const float colors[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    batch.drawQuad(source, quad, colors);
    batch.endBatch();
    KRenderer::flush();
    EXPECT_EQ(KRenderer::getDrawCallCount() - calls, 1u);
    // A pixel centre lies half a pixel inside the corner, 1/64 of the side, so a neighbouring
    // corner adds about 4 of 255; the tolerance of 12 allows for that.
    EXPECT_TRUE(pixelNear(pixel(0, 0), 0xFFFF0000, 12));
    EXPECT_TRUE(pixelNear(pixel(31, 0), 0xFF00FF00, 12));
    EXPECT_TRUE(pixelNear(pixel(31, 31), 0xFF0000FF, 12));
    EXPECT_TRUE(pixelNear(pixel(0, 31), 0xFFFFFFFF, 12));
    EXPECT_TRUE(pixelNear(pixel(48, 16), 0xFF00FF00, 0)) << "the batch colour stays for plain quads";
}

// Plain and coloured quads of one picture, interleaved, go in one draw call and each keeps its
// colour; another blending still parts them.
TEST_F(RenderTest, plainAndTintedQuadsOfAPictureShareADrawCall) {
    KGraphic picture;
    makeSolid(picture, 0xFF8040C0, 8, 8);
    KBatch batch;
    KRenderer::flush();
    const uint64_t calls = KRenderer::getDrawCallCount();
    batch.beginBatch(&picture);
    for (int i = 0; i < 6; ++i) {
        const float x = float(i) * 8;
        const float quad[8] = {x, 0, x + 8, 0, x + 8, 8, x, 8};
        if (i % 2)
            batch.setColor(0.5f, 1, 1, 1);
        else
            batch.setColor(1, 1, 1, 1);
        batch.drawRect(0, 0, 8, 8, quad);
    }
    batch.endBatch();
    KRenderer::flush();
    EXPECT_EQ(KRenderer::getDrawCallCount() - calls, 1u);
    EXPECT_TRUE(pixelNear(pixel(4, 4), 0xFF8040C0, 0));
    EXPECT_TRUE(pixelNear(pixel(12, 4), 0xFF4040C0, 1));
    EXPECT_TRUE(pixelNear(pixel(20, 4), 0xFF8040C0, 0));
    // Two more blits of the same picture, but additive and normal blending can't share a call, so
    // the count since the start goes from 1 to 3.
    picture.setBlendMode(2);
    picture.blit(0, 0, 8, 8, 0, 8);
    picture.setColor(0.5f, 1, 1, 1);
    picture.setBlendMode(0);
    picture.blit(0, 0, 8, 8, 8, 8);
    KRenderer::flush();
    EXPECT_EQ(KRenderer::getDrawCallCount() - calls, 3u);
}

TEST_F(RenderTest, transformsAndViewPlaceAMarker) {
    KGraphic solid;
    struct Case {
        const char* name;
        void (*setUp)();
        int x, y;
    };
    // A 1 x 1 marker drawn at (5, 0); positive angles turn counter-clockwise on screen.
    const Case cases[] = {
        {"translate then rotate 90", [] { KRenderer::pushTranslation(20, 10); KRenderer::pushRotation(90); }, 20, 4},
        {"scale", [] { KRenderer::pushScale(3, 2); }, 15, 0},
        {"view zoom about the centre", [] { KRenderer::set2DView(3, 0, 0, 2); KRenderer::pushTranslation(35, 40); }, 51, 48},
        {"view y offset counts upward", [] { KRenderer::set2DView(0, 3, 0, 1); KRenderer::pushTranslation(0, 10); }, 5, 7},
        {"window view rotation", [] { window().setWorldView(0, 0, 90, 1, false); KRenderer::pushTranslation(37, 32); }, 32, 21},
    };
    // The expected pixels can be worked out by hand. In the first case the rotation, pushed last,
    // acts on the marker first: (5, 0)-(6, 1) turns to x 0 to 1 and y -6 to -5, and the
    // translation moves that to pixel (20, 4). In the zoom case the marker at (40, 40) is doubled
    // about the centre (32, 32) to (48, 48), and the x offset of 3 is added after the zoom,
    // unscaled, which gives 51.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(0, 0, 0);
        c.setUp();
        solid.fillRect(5, 0, 6, 1, 1, 1, 1, 1);
        while (KRenderer::getTransformDepth() > 0)
            KRenderer::popTransform();
        const std::vector<uint32_t> pixels = frame();
        // The view goes back to neutral only after frame() has taken the pixels.
        window().setWorldView(0, 0, 0, 1, false);
        int lit = 0, x = -1, y = -1;
        // Scans row by row, so the first lit pixel is the marker's top left one: "scale" lights 3
        // x 2 pixels and reports (15, 0). With none lit, x and y stay -1 and match no case.
        for (int i = 0; i < kSize * kSize; ++i)
            if ((pixels[size_t(i)] & 0xFFFFFF) == 0xFFFFFF) {
                if (lit++ == 0)
                    x = i % kSize, y = i / kSize;
            }
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_GE(lit, 1);
    }
}

TEST_F(RenderTest, clipRectangleAndStencilMaskLimitDrawing) {
    KGraphic solid;
    // Two corners again, right and bottom excluded: columns 10 to 19 and rows 12 to 29 stay open.
    KRenderer::setClipRect(true, 10, 12, 20, 30);
    solid.fillRect(0, 0, 64, 64, 1, 0, 0, 1);
    KRenderer::setClipRect(false, 0, 0, 0, 0);
    EXPECT_TRUE(pixelNear(pixel(10, 12), 0xFFFF0000, 0));
    EXPECT_TRUE(pixelNear(pixel(19, 29), 0xFFFF0000, 0));
    EXPECT_TRUE(pixelNear(pixel(20, 20), 0xFF000000, 0));
    EXPECT_TRUE(pixelNear(pixel(15, 11), 0xFF000000, 0));

    // Stencil: write 1 under a diamond without colour, then draw only where it is 1.
    clear(0, 0, 0);
    KRenderer::clearStencil(0);
    KRenderer::setColorWrite(false);
    KRenderer::setStencilTest(true);
    KRenderer::setStencilFunc(KStencilFunc::Always, 1, 1);
    // The third operation applies where the test passes, which under Always is the whole diamond,
    // so the reference value 1 is written there.
    KRenderer::setStencilOps(KStencilOp::Keep, KStencilOp::Keep, KStencilOp::Replace);
    const float diamond[8] = {32, 8, 56, 32, 32, 56, 8, 32};
    solid.fillQuad(diamond, 1, 1, 1, 1);
    KRenderer::setStencilFunc(KStencilFunc::Equal, 1, 1);
    KRenderer::setColorWrite(true);
    // Keeps the mask unchanged while the second pass tests against it.
    KRenderer::setStencilOps(KStencilOp::Keep, KStencilOp::Keep, KStencilOp::Keep);
    solid.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
    KRenderer::setStencilTest(false);
    // The diamond holds the points with |x - 32| + |y - 32| up to 24: (32, 10) is 22 away and
    // drawn, (50, 50) is 36 away and stays black.
    EXPECT_TRUE(pixelNear(pixel(32, 32), 0xFF00FF00, 0));
    EXPECT_TRUE(pixelNear(pixel(32, 10), 0xFF00FF00, 0));
    EXPECT_TRUE(pixelNear(pixel(12, 12), 0xFF000000, 0));
    EXPECT_TRUE(pixelNear(pixel(50, 50), 0xFF000000, 0));
}

TEST_F(RenderTest, renderTargetDrawnGivesTheSamePixelsAsDrawingDirectly) {
    KGraphic red, blue;
    makeSolid(red, 0xFFFF0000);
    makeSolid(blue, 0x800000FF); // half transparent texels
    // Runs twice, once into the window and once into the target, so it sets its colours itself and
    // pops its own translation.
    auto scene = [&] {
        red.setColor(1, 1, 1, 0.6f);
        red.stretchBlit(0, 0, 4, 4, 8, 8, 40, 40);
        blue.setColor(1, 1, 1, 1);
        blue.stretchBlit(0, 0, 4, 4, 24, 24, 56, 56);
        KRenderer::pushTranslation(50, 4);
        blue.blit(0, 0, 4, 4, 0, 0);
        KRenderer::popTransform();
    };
    clear(0.2f, 0.7f, 0.3f);
    scene();
    const std::vector<uint32_t> direct = frame();

    KGraphic target;
    ASSERT_TRUE(target.makeRenderTarget(kSize, kSize));
    ASSERT_TRUE(target.beginRenderToTarget());
    scene();
    target.endRenderToTarget();
    clear(0.2f, 0.7f, 0.3f);
    // The target holds premultiplied colour, so this blit must not multiply by alpha again: red at
    // 0.6 would come out at 0.36.
    target.blit(0, 0, kSize, kSize, 0, 0);
    const std::vector<uint32_t> viaTarget = frame();
    // The way through the target rounds to bytes once more than the direct one, which the
    // tolerance of 2 absorbs.
    for (size_t i = 0; i < direct.size(); ++i)
        ASSERT_TRUE(pixelNear(viaTarget[i], direct[i], 2)) << "pixel " << i % kSize << "," << i / kSize;

    // The target keeps what was drawn into it, top row first.
    std::vector<uint32_t> kept;
    ASSERT_TRUE(target.readPixels(kept));
    EXPECT_TRUE(pixelNear(kept[8 * kSize + 8], 0x99990000, 1)); // red at 0.6, premultiplied
    EXPECT_EQ(kept[0], 0u);
}

TEST_F(RenderTest, renderTargetHasItsOwnStencil) {
    KGraphic target, solid;
    ASSERT_TRUE(target.makeRenderTarget(32, 16));
    ASSERT_TRUE(target.beginRenderToTarget());
    // Has to come after beginRenderToTarget, so that it clears the target's stencil and not the
    // window's.
    KRenderer::clearStencil(0);
    KRenderer::setColorWrite(false);
    KRenderer::setStencilTest(true);
    KRenderer::setStencilFunc(KStencilFunc::Always, 1, 1);
    KRenderer::setStencilOps(KStencilOp::Keep, KStencilOp::Keep, KStencilOp::Replace);
    solid.fillRect(0, 0, 8, 16, 1, 1, 1, 1);
    KRenderer::setStencilFunc(KStencilFunc::Equal, 1, 1);
    KRenderer::setColorWrite(true);
    KRenderer::setStencilOps(KStencilOp::Keep, KStencilOp::Keep, KStencilOp::Keep);
    solid.fillRect(0, 0, 32, 16, 1, 1, 1, 1);
    KRenderer::setStencilTest(false);
    target.endRenderToTarget();
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(target.readPixels(pixels));
    EXPECT_EQ(pixels[3 * 32 + 7], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[3 * 32 + 8], 0u);
}

TEST_F(RenderTest, aTargetFreedWhileDrawnIntoHandsDrawingBackToTheWindow) {
    KGraphic solid;
    {
        // Declared in an inner block so that its destructor runs while it is still the current
        // target.
        KGraphic target;
        ASSERT_TRUE(target.makeRenderTarget(16, 16));
        ASSERT_TRUE(target.beginRenderToTarget());
        solid.fillRect(0, 0, 16, 16, 0, 0, 1, 1);
    } // freed without endRenderToTarget
    solid.fillRect(0, 0, kSize, kSize, 0, 1, 0, 1);
    EXPECT_TRUE(pixelNear(pixel(kSize / 2, kSize / 2), 0xFF00FF00, 1));
}

TEST_F(RenderTest, graphicMadeOnAnotherThreadUploadsOnTheMainThread) {
    KGraphic early, late;
    std::thread loader([&] {
        // This vector is gone when the thread ends, before the main thread uploads anything, so
        // the graphics must keep the pixels themselves.
        std::vector<uint32_t> pixels(16, 0xFF00FFFF);
        early.makePictureFromArray(pixels.data(), 4, 4, false);
        late.makePictureFromArray(pixels.data(), 4, 4, true);
    });
    loader.join();
    EXPECT_EQ(early.getWidth(), 4.f);
    // First draw uploads it...
    early.blit(0, 0, 4, 4, 0, 0);
    EXPECT_TRUE(pixelNear(pixel(1, 1), 0xFF00FFFF, 0));
    // ...or the frame start does.
    KRenderer::beginFrame();
    std::vector<uint32_t> pixels;
    // Read before late has been drawn once, so a draw can't have been what uploaded it.
    ASSERT_TRUE(late.readPixels(pixels));
    late.blit(0, 0, 4, 4, 10, 10);
    EXPECT_TRUE(pixelNear(pixel(11, 11), 0xFF00FFFF, 0));
}

TEST_F(RenderTest, pixelShaderConstantChangesTheOutput) {
    KPixelShader shader;
    ASSERT_TRUE(shader.loadFile("fixtures/shaders/pulse.glsl"));
    KGraphic solid;
    makeSolid(solid, 0xFF00FF00);
    KRenderer::setPixelShader(&shader);
    shader.setConstant(1, 0.25f, 0, 0, 0);
    solid.blit(0, 0, 4, 4, 0, 0);
    // Changes the constant while the first blit may still be queued; that blit has to keep 0.25,
    // which pixel (1, 1) checks.
    shader.setConstant(1, 0.75f, 0, 0, 0);
    solid.blit(0, 0, 4, 4, 4, 0);
    KRenderer::setPixelShader(nullptr);
    solid.blit(0, 0, 4, 4, 8, 0);
    EXPECT_TRUE(pixelNear(pixel(1, 1), argb(0.25, 1, 0), 1));
    EXPECT_TRUE(pixelNear(pixel(5, 1), argb(0.75, 1, 0), 1));
    EXPECT_TRUE(pixelNear(pixel(9, 1), 0xFF00FF00, 0));

    // A shader deleted while draws that use it still wait in the queue: they are sent first.
    {
        KPixelShader brief;
        ASSERT_TRUE(brief.loadFile("fixtures/shaders/pulse.glsl"));
        KRenderer::setPixelShader(&brief);
        brief.setConstant(1, 0.5f, 0, 0, 0);
        solid.blit(0, 0, 4, 4, 12, 0);
        KRenderer::setPixelShader(nullptr);
    }
    EXPECT_TRUE(pixelNear(pixel(13, 1), argb(0.5, 1, 0), 1));

    // The compile error is expected, so the log's echo is off while it is reported and on again
    // afterwards.
    KLog::setEcho(false);
    KPixelShader broken;
    EXPECT_FALSE(broken.loadSource("void main() { this is not glsl }", "broken.glsl"));
    KLog::setEcho(true);
}

TEST_F(RenderTest, maskedAndColouredPrimitives) {
    KGraphic image, mask;
    makeSolid(image, 0xFFFFFFFF, 8, 8);
    // Mask: left half transparent, right half opaque.
    std::vector<uint32_t> maskPixels(64);
    for (int i = 0; i < 64; ++i)
        maskPixels[size_t(i)] = (i % 8) < 4 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    ASSERT_TRUE(mask.makePictureFromArray(maskPixels.data(), 8, 8, true));
    const float source[8] = {0, 0, 8, 0, 8, 8, 0, 8};
    const float destination[8] = {0, 0, 32, 0, 32, 32, 0, 32};
    image.drawMaskedQuad(&mask, source, source, destination);
    // The 8 texels are stretched to 32 pixels, which puts the mask's edge at x = 16. Columns 4 and
    // 28 lie well away from it, so filtering at the edge can't change them.
    EXPECT_TRUE(pixelNear(pixel(4, 16), 0xFF000000, 0));
    EXPECT_TRUE(pixelNear(pixel(28, 16), 0xFFFFFFFF, 0));

    // Triangle list with texture coordinates in pixels: the same two halves through the mask.
    clear(0, 0, 0);
    // Four floats per vertex, x, y, u and v, for six vertices in two triangles. maskPoints has two
    // floats for each of the same six vertices, in the same order.
    const float vertices[] = {0, 0, 0, 0, 32, 0, 8, 0, 32, 32, 8, 8, 0, 0, 0, 0, 32, 32, 8, 8, 0, 32, 0, 8};
    const float maskPoints[] = {0, 0, 8, 0, 8, 8, 0, 0, 8, 8, 0, 8};
    image.drawMaskedTriangles(&mask, maskPoints, vertices, 6, 2);
    EXPECT_TRUE(pixelNear(pixel(4, 20), 0xFF000000, 0));
    EXPECT_TRUE(pixelNear(pixel(28, 20), 0xFFFFFFFF, 0));

    // Four corner colours: each corner pixel takes its own colour.
    clear(0, 0, 0);
    const float colors[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    image.drawQuad(source, destination, colors);
    EXPECT_TRUE(pixelNear(pixel(0, 0), 0xFFFF0000, 12));
    EXPECT_TRUE(pixelNear(pixel(31, 0), 0xFF00FF00, 12));
    EXPECT_TRUE(pixelNear(pixel(31, 31), 0xFF0000FF, 12));
    EXPECT_TRUE(pixelNear(pixel(0, 31), 0xFFFFFFFF, 12));
}
