#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes 32-bit RGBA pixels (top-down rows) as PNG.
class KPngWriter {
public:
    static bool encode(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png);
    // Written to a temporary sibling and renamed into place.
    static bool writeFile(const std::string& path, int width, int height, const uint8_t* rgba);
};
