#pragma once

// The random numbers and ranges of particles (used inside this folder only).
#include "Core/App/HoEngine.h"

#include <cmath>
#include <cstdint>

namespace particles {

// The kit's 32-bit random number in [0, 1).
inline float unit() {
    return randomUnitFloat();
}

// An integer in [a, b]: the integer part of r * (b - a + 0.95) + a. Worked in floats, so ranges
// from the file near the 32-bit limits neither overflow nor convert out of range.
inline int32_t randomInt(int32_t a, int32_t b) {
    const float value = unit() * (static_cast<float>(b) - static_cast<float>(a) + 0.95f) + static_cast<float>(a);
    return std::isfinite(value) && std::fabs(value) < 2147483520.0f ? static_cast<int32_t>(value)
                                                                       : (value > 0 ? INT32_MAX : INT32_MIN);
}

inline float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}

// A four-value range (start min, start max, end min, end max) with its pick at progress f.
inline float rangeAt(const float range[4], float pick, float f) {
    return lerp(lerp(range[0], range[1], pick), lerp(range[2], range[3], pick), f);
}

} // namespace particles
