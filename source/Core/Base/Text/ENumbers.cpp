#include "Core/Base/Text/ENumbers.h"

#include <cmath>

namespace {

// Signed, as the readers have always compared: bytes 0x80..0xFF count as below a blank.
bool endsNumber(char c) { return static_cast<signed char>(c) <= ' '; }

int digitOf(char c) { return static_cast<signed char>(c) - '0'; }

// Skips a leading minus; true when there was one.
bool takeMinus(const char*& text) {
    if (*text != '-')
        return false;
    ++text;
    return true;
}

} // namespace

int32_t parseFastInt(const char* text) {
    if (!text)
        return 0;
    bool negative = takeMinus(text);
    // Unsigned arithmetic: garbage wraps around instead of overflowing.
    uint32_t value = 0;
    for (; !endsNumber(*text); ++text)
        value = value * 10u + static_cast<uint32_t>(digitOf(*text));
    return static_cast<int32_t>(negative ? 0u - value : value);
}

float parseFastFloat(const char* text) {
    if (!text)
        return 0.0f;
    bool negative = takeMinus(text);
    float value = 0.0f;
    while (!endsNumber(*text)) {
        char c = *text++;
        if (c == '.')
            break;
        value = value * 10.0f + static_cast<float>(digitOf(c));
    }
    float divisor = 1.0f;
    for (; !endsNumber(*text); ++text) {
        divisor *= 10.0f;
        value += static_cast<float>(digitOf(*text)) / divisor;
    }
    return negative ? -value : value;
}

int32_t roundToInt(float x) {
    if (std::isnan(x))
        return 0;
    double rounded = x > 0 ? double(x) + 0.5 : double(x) - 0.5;
    if (rounded >= 2147483648.0)
        return INT32_MAX;
    if (rounded <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}
