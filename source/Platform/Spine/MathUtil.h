/*
 * Trigonometry in degrees over the radian functions, plus angle wrapping.
 */
#pragma once

#include <cmath>

namespace spine {

constexpr float kDegRad = 3.14159265358979323846f / 180.0f;

inline float cosDeg(float degrees) { return std::cos(degrees * kDegRad); }
inline float sinDeg(float degrees) { return std::sin(degrees * kDegRad); }
inline float atan2Deg(float y, float x) { return std::atan2(y, x) / kDegRad; }

// The same angle within -180..180.
inline float wrapDegrees(float degrees) {
    // 270 gives 270 - 360 * floor(450 / 360) = -90, and 180 itself becomes -180.
    return degrees - 360.0f * std::floor((degrees + 180.0f) / 360.0f);
}

} // namespace spine
