/*
 * Checks fast number parsing, which accepts malformed text and computes a fixed result from it,
 * and rounding of floats to integers.
 */
#include "Core/Base/Text/ENumbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

TEST(ENumbers, parseFastIntReadsWithoutValidating) {
    struct Case {
        std::string text;
        int32_t value;
    };
    // Other characters count as their distance from '0'. In "--1" the second minus is -3, so the
    // value is -(-30 + 1) = 29.
    const Case cases[] = {
        {"-42", -42},
        {"42 17", 42},
        {"", 0},
        {"-", 0},
        {"4x", 4 * 10 + ('x' - '0')},
        {"12\xE9" "3", 12},      // a byte above 0x7F ends the number
        {"7\t8", 7},
        {"--1", -(('-' - '0') * 10 + 1)},
        {"4294967297", 1},       // wraps around
        {"2147483648", INT_MIN}, // wraps around
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFastInt(c.text.c_str()), c.value) << c.text;
    EXPECT_EQ(parseFastInt(nullptr), 0);
}

TEST(ENumbers, parseFastFloatReadsSinglePrecisionWithoutExponents) {
    struct Case {
        std::string text;
        float value;
    };
    // In "2e3" the value runs 2, then 20 + 53 = 73, then 733. A second dot counts as the digit -2.
    const Case cases[] = {
        {"-1.25", -1.25f},
        {".5", 0.5f},
        {"3.", 3.0f},
        {"2e3", 733.0f}, // the letter counts as the digit 53
        {"1.2.3", 1.0f + 2.0f / 10 + float('.' - '0') / 100 + 3.0f / 1000},
        {"12\xE9" "3", 12.0f},
        {"0.1", 0.1f},
        {"", 0.0f},
        {"-", -0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(parseFastFloat(c.text.c_str()), c.value) << c.text;
    EXPECT_EQ(parseFastFloat(nullptr), 0.0f);
}

TEST(ENumbers, roundToIntGoesHalfAwayFromZero) {
    struct Case {
        float x;
        int32_t rounded;
    };
    // Adding 0.5 to 0.49999997f in single precision gives 1, so truncating that sum would round
    // wrongly. Values out of range clamp, and NaN gives 0.
    const Case cases[] = {
        {0.5f, 1},   {-0.5f, -1},  {1.49f, 1},       {2.5f, 3},  {-2.5f, -3},
        {0.0f, 0},   {-0.0f, 0},   {0.49999997f, 0}, {-1.5f, -2}, {1e10f, INT_MAX},
        {-1e10f, INT_MIN}, {INFINITY, INT_MAX}, {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundToInt(c.x), c.rounded) << c.x;
}

} // namespace
