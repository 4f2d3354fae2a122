/*
 * Builds a cursor file in memory, field by field: the directory, a bitmap header, the colour
 * pixels and then the mask.
 */
#include "support/CursorMaker.h"

namespace testsupport {

namespace {

// Low byte first, as the format requires: 0x0102 is written as 02 01.
void put16(std::string& out, unsigned value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8 & 0xFF));
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

std::string makeCursorFile(int width, int height, int hotX, int hotY, uint32_t argb) {
    // Mask rows have one bit per pixel, padded to four bytes: width 32 takes 4 bytes, width 33
    // takes 8.
    const uint32_t maskRow = uint32_t((width + 31) / 32 * 4);
    const uint32_t pictureSize = 40 + uint32_t(width * height * 4) + maskRow * uint32_t(height);
    std::string out;
    put16(out, 0);
    put16(out, 2); // a cursor
    put16(out, 1);
    out.push_back(char(width));
    out.push_back(char(height));
    out.push_back(0);
    out.push_back(0);
    put16(out, unsigned(hotX));
    put16(out, unsigned(hotY));
    put32(out, pictureSize);
    // The picture starts after the 6-byte header and one 16-byte directory entry.
    put32(out, 22);
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height * 2)); // colour rows and mask rows
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (int i = 0; i < width * height; ++i)
        put32(out, argb);
    out.append(size_t(maskRow) * size_t(height), '\0');
    return out;
}

} // namespace testsupport
