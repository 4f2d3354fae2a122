/*
 * Runs drawing tests in one window shared by the whole process. Before each test the renderer is
 * put back into a known state and cleared to black; the test then draws and compares the pixels it
 * reads back.
 */
#include "support/RenderTest.h"

#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KWindow.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Kept for the whole process and never closed: unloading the GL driver at exit would hide its
// allocations from the leak checker's suppressions.
KWindow* sharedWindow() {
    static KWindow* window = [] {
        auto* w = new KWindow();
        // Without a window no drawing test can run, so the whole program stops here.
        if (!w->createGameWindow(RenderTest::kSize, RenderTest::kSize, 32, true, "render test")) {
            std::fprintf(stderr, "no GL window\n");
            std::abort();
        }
        KRenderer::attachWindow(w);
        return w;
    }();
    return window;
}

} // namespace

KWindow& RenderTest::window() { return *sharedWindow(); }

void RenderTest::SetUp() {
    sharedWindow();
    KRenderer::beginFrame();
    KRenderer::reset2DView();
    // A test that ended early may have left transforms pushed, and they would shift the next
    // test's drawing.
    while (KRenderer::getTransformDepth() > 0)
        KRenderer::popTransform();
    KRenderer::setClipRect(false, 0, 0, 0, 0);
    KRenderer::setStencilTest(false);
    KRenderer::setColorWrite(true);
    KRenderer::setPixelShader(nullptr);
    clear(0, 0, 0);
}

void RenderTest::TearDown() { KRenderer::flush(); }

std::vector<uint32_t> RenderTest::frame() {
    std::vector<uint32_t> pixels;
    KRenderer::readPixels(0, 0, kSize, kSize, pixels);
    return pixels;
}

// An empty read gives 0, which cannot be told from a transparent black pixel.
uint32_t RenderTest::pixel(int x, int y) {
    std::vector<uint32_t> pixels;
    KRenderer::readPixels(x, y, 1, 1, pixels);
    return pixels.empty() ? 0 : pixels[0];
}

void RenderTest::clear(float r, float g, float b) {
    KRenderer::setClearColor(r, g, b, 1);
    KRenderer::clear();
}

::testing::AssertionResult pixelNear(uint32_t actual, uint32_t expected, int tolerance) {
    // Compares byte by byte, so differences do not add up across channels: FF102030 against
    // FF122130 differs by 2 and 1 and passes with tolerance 2, but fails with 1.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%08X vs expected %08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}
