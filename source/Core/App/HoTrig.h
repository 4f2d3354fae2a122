#pragma once

#include <cmath>
#include <cstdint>

// Sine and cosine by table: 65536 entries over a full turn, read without interpolation.
inline constexpr int kTrigTableSize = 65536;
extern float sinTable[kTrigTableSize];
extern float cosTable[kTrigTableSize];

// Fills both tables; called once after the window is made.
void buildTrigTables();

// Table index of an angle in degrees: the truncated degrees x 182.04445, low 16 bits, so
// negative angles and angles past a full turn wrap.
inline int trigIndex(float degrees) {
    float scaled = degrees * 182.04445f;
    if (!std::isfinite(scaled))
        return 0;
    // Beyond the 32-bit range a float is a whole number already: wrap it exactly first.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        scaled = std::fmod(scaled, 65536.0f);
    return static_cast<int>(static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFFFu);
}
inline float tableSin(float degrees) {
    return sinTable[trigIndex(degrees)];
}
inline float tableCos(float degrees) {
    return cosTable[trigIndex(degrees)];
}
