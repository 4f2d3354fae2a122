#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes 32-bit RGBA pixels (top-down rows) as PNG.
class KPngWriter {
public:
    static bool encode(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png);
    // Written whole or not at all (KSafeFile).
    static bool writeFile(const std::string& path, int width, int height, const uint8_t* rgba);
};
