#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes 32-bit pixels (top-down rows) as PNG: RGBA bytes, or 0xAARRGGBB words as pictures
// hold them.
class KPngWriter {
public:
    static bool encode(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png);
    static bool encode(int width, int height, const uint32_t* argb, std::vector<uint8_t>& png);
    // Written whole or not at all (KSafeFile).
    static bool writeFile(const std::string& path, int width, int height, const uint8_t* rgba);
    static bool writeFile(const std::string& path, int width, int height, const uint32_t* argb);
};
