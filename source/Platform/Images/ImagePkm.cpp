/*
 * Decodes ETC1 pictures by walking the padded block grid and copying out the pixels that fall
 * inside the real size. Each 64-bit block yields two base colours, one per half, and every pixel
 * adds a signed step from the modifier table to its half's base. The output is opaque, and `out`
 * stays untouched until the header and length checks have passed.
 */
#include "Platform/Images/ImageDecoders.h"

#include <algorithm>
#include <cstring>

namespace imagecodec {

namespace {

constexpr size_t kPkmHeaderSize = 16;

const int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

unsigned readBe16(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }

// Repeating the top bits in the low ones maps the full range onto 0..255: 4-bit 10 becomes 170,
// 5-bit 16 becomes 132.
int extend4(unsigned v) { return int(v << 4 | v); }
int extend5(unsigned v) { return int(v << 3 | v >> 2); }

// One 4 x 4 ETC1 block (64 bits, big-endian) into rgb[16][3], pixels in row order.
void decodeBlock(const unsigned char* block, int rgb[16][3]) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | block[i];
    const bool differential = bits >> 33 & 1;
    const bool flip = bits >> 32 & 1;
    int base[2][3];
    for (int c = 0; c < 3; ++c) {
        const int shift = 59 - c * 8; // top bit of the channel's field, minus 4
        if (differential) {
            const unsigned first = unsigned(bits >> shift) & 0x1F;
            // Three bits of two's complement, -4..3: a stored 7 means -1.
            int delta = int(bits >> (shift - 3)) & 0x7;
            if (delta >= 4)
                delta -= 8;
            base[0][c] = extend5(first);
            // The mask keeps the sum within five bits, so 30 + 3 wraps to 1.
            base[1][c] = extend5(unsigned(int(first) + delta) & 0x1F);
        } else {
            base[0][c] = extend4(unsigned(bits >> (shift + 1)) & 0xF);
            base[1][c] = extend4(unsigned(bits >> (shift - 3)) & 0xF);
        }
    }
    const int table[2] = {int(bits >> 37) & 7, int(bits >> 34) & 7};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            const int i = x * 4 + y; // pixel indices run down the columns
            // With flip the halves lie one above the other, otherwise side by side.
            const int sub = flip ? (y >= 2) : (x >= 2);
            // The high bit gives the sign and the low bit picks the larger step: with table 0,
            // both set means -8.
            const int msb = int(bits >> (i + 16)) & 1, lsb = int(bits >> i) & 1;
            const int magnitude = kModifiers[table[sub]][lsb];
            const int modifier = msb ? -magnitude : magnitude;
            for (int c = 0; c < 3; ++c)
                rgb[y * 4 + x][c] = std::clamp(base[sub][c] + modifier, 0, 255);
        }
}

} // namespace

// PKM container ("PKM 10", format 0: ETC1 RGB) with big-endian padded and real sizes.
bool decodePkm(const unsigned char* data, size_t size, KImage& out) {
    if (size < kPkmHeaderSize || std::memcmp(data, "PKM 10", 6) != 0 || readBe16(data + 6) != 0)
        return false;
    const unsigned paddedWidth = readBe16(data + 8), paddedHeight = readBe16(data + 10);
    const unsigned width = readBe16(data + 12), height = readBe16(data + 14);
    if (!sizeAcceptable(width, height) || paddedWidth < width || paddedHeight < height || paddedWidth % 4 ||
        paddedHeight % 4)
        return false;
    const size_t blocksX = paddedWidth / 4, blocksY = paddedHeight / 4;
    // Blocks are counted from the padded size: a 10 x 10 picture padded to 12 x 12 needs 9 blocks,
    // 72 bytes.
    if ((size - kPkmHeaderSize) / 8 < blocksX * blocksY)
        return false;
    out.width = int(width);
    out.height = int(height);
    out.pixels.assign(size_t(width) * height, 0);
    const unsigned char* block = data + kPkmHeaderSize;
    int rgb[16][3];
    for (size_t by = 0; by < blocksY; ++by)
        for (size_t bx = 0; bx < blocksX; ++bx, block += 8) {
            // Padding may exceed one block; blocks wholly outside the picture copy nothing, yet
            // `block` must still step over them.
            decodeBlock(block, rgb);
            for (size_t y = by * 4; y < std::min<size_t>(by * 4 + 4, height); ++y)
                for (size_t x = bx * 4; x < std::min<size_t>(bx * 4 + 4, width); ++x) {
                    const int* p = rgb[(y - by * 4) * 4 + (x - bx * 4)];
                    out.pixels[y * width + x] = packArgb(unsigned(p[0]), unsigned(p[1]), unsigned(p[2]), 255);
                }
        }
    return true;
}

} // namespace imagecodec
