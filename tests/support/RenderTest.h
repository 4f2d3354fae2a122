#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

class KWindow;

// One hidden window with a GL context for the whole test program: game resolution equals the
// drawable size, so one game unit is one pixel.
class RenderTest : public ::testing::Test {
public:
    static constexpr int kSize = 64;

    static KWindow& window();

protected:
    void SetUp() override;
    void TearDown() override;

    // Flushes and reads the whole window, top row first, 0xAARRGGBB.
    static std::vector<uint32_t> frame();
    static uint32_t pixel(int x, int y);
    static void clear(float r, float g, float b);
};

// Channel differences of at most `tolerance` (0..255) in every byte.
::testing::AssertionResult pixelNear(uint32_t actual, uint32_t expected, int tolerance);
