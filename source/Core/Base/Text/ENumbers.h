#pragma once

#include <cstdint>

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDegreesPerRadian = 180.0f / kPi;

// The engine's non-validating number readers. They stop at the first character that is not
// above a blank, taken as a signed byte (so bytes 0x80..0xFF end a number too), and never
// check for digits: "12a" reads as 12 * 10 + ('a' - '0'). A null text reads as 0.
int32_t parseFastInt(const char* text);
// Single precision, no exponent: "2e3" reads as 733, "1.2.3" as 1 + 2/10 + ('.'-'0')/100 + 3/1000.
float parseFastFloat(const char* text);

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3). Values beyond the 32-bit range saturate;
// NaN gives 0.
int32_t roundToInt(float x);
