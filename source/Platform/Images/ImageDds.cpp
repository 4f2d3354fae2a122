/*
 * Unpacks the first level of a DXT1, DXT3 or DXT5 DDS file into 0xAARRGGBB words. Header checks
 * come first, and the four-character code then picks the squish flag, which sets both how many
 * bytes the file must hold and how far apart its blocks lie. `out` is written only once every
 * check has passed, so a refused file leaves it as it was.
 */
#include "Platform/Images/ImageDecoders.h"

#include <algorithm>
#include <cstring>
#include <squish.h>

namespace imagecodec {

namespace {

constexpr size_t kDdsHeaderSize = 128; // magic + 124-byte header
constexpr uint32_t kFourCcFlag = 0x4;

} // namespace

bool decodeDds(const unsigned char* data, size_t size, KImage& out) {
    if (size < kDdsHeaderSize || std::memcmp(data, "DDS ", 4) != 0 || readLe32(data + 4) != 124)
        return false;
    const uint32_t height = readLe32(data + 12);
    const uint32_t width = readLe32(data + 16);
    const uint32_t formatFlags = readLe32(data + 80);
    if (!sizeAcceptable(width, height) || !(formatFlags & kFourCcFlag))
        return false;
    int flags = 0;
    const unsigned char* fourCc = data + 84;
    if (std::memcmp(fourCc, "DXT1", 4) == 0)
        flags = squish::kDxt1;
    else if (std::memcmp(fourCc, "DXT3", 4) == 0)
        flags = squish::kDxt3;
    else if (std::memcmp(fourCc, "DXT5", 4) == 0)
        flags = squish::kDxt5;
    else
        return false;
    // Only the first (largest) level is used; it must be there whole.
    const size_t needed = size_t(squish::GetStorageRequirements(int(width), int(height), flags));
    if (size - kDdsHeaderSize < needed)
        return false;
    // Block by block: the library's whole-image call spreads tiny work over OpenMP threads.
    out.width = int(width);
    out.height = int(height);
    out.pixels.assign(size_t(width) * height, 0);
    // DXT1 packs 4 x 4 pixels into 8 bytes, the other two into 16; a 5 x 5 DXT1 picture is 2 x 2
    // blocks, 32 bytes.
    const size_t blockBytes = (flags & squish::kDxt1) ? 8 : 16;
    const unsigned char* block = data + kDdsHeaderSize;
    unsigned char rgba[16 * 4];
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4, block += blockBytes) {
            // Edge blocks decode whole, but the loops below copy just the part inside the picture:
            // at width 5, the block at bx = 4 gives one column.
            squish::Decompress(rgba, block, flags);
            for (uint32_t y = by; y < std::min(by + 4, height); ++y)
                for (uint32_t x = bx; x < std::min(bx + 4, width); ++x) {
                    const unsigned char* p = rgba + ((y - by) * 4 + (x - bx)) * 4;
                    out.pixels[size_t(y) * width + x] = packArgb(p[0], p[1], p[2], p[3]);
                }
        }
    }
    return true;
}

} // namespace imagecodec
