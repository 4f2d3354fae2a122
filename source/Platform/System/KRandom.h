#pragma once

#include <cstdint>

// The random numbers of the game. The kit's generator is MT19937 (32 bits); the engine's own
// 15-bit generator stands in for the C library's rand() so formulas written for RAND_MAX 32767
// keep their meaning. Both are process-wide, thread-safe and seedable for tests.
class KRandom {
public:
    static constexpr int kRandMax = 32767;

    static void seed(uint32_t seed);
    static uint32_t getRandom();
    // getRandom() scaled to 0 (inclusive) .. 1 (exclusive).
    static double getUnit() { return double(getRandom()) / 4294967296.0; }

    static void seedRand(uint32_t seed);
    // 0 to kRandMax.
    static int rand();
};
