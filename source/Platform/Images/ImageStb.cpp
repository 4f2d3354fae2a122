#include "Platform/Images/ImageDecoders.h"

#define STBI_NO_STDIO
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS kMaxImageSide
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <climits>
#include <cstring>

namespace imagecodec {

namespace {

// Reading through callbacks shows truncation: stb_image pads a short memory buffer with zeros
// and would decode a cut file as if it were whole.
struct Reader {
    const unsigned char* data;
    size_t size;
    size_t at = 0;
    bool ended = false;   // a read came up short: the data is used up
    bool overrun = false; // the decoder asked for more after that
};

int readBytes(void* user, char* out, int wanted) {
    Reader& r = *static_cast<Reader*>(user);
    const size_t count = std::min(size_t(std::max(wanted, 0)), r.size - r.at);
    if (wanted > 0 && (r.ended || count == 0))
        r.overrun = true;
    if (count < size_t(std::max(wanted, 0)))
        r.ended = true;
    std::memcpy(out, r.data + r.at, count);
    r.at += count;
    return int(count);
}

uint16_t readLe16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// At most this many pixels per byte of GIF raster: a code takes at least its width in bits and
// stands for at most as many pixels as the table has entries (4096 for codes under 12 bits, where
// 2^c / c stays below 4096 / 12; 8192 entries with 12-bit codes).
constexpr int64_t kGifPixelsPerByte = 8192 * 8 / 12 + 1;

// Walks a GIF's blocks and checks the logical screen and every frame before stb_image allocates
// them: each frame inside the screen and no larger than its raster can encode, the screen no larger
// than the whole file could fill. A cut after the first frame is left to the decoder, which reads
// only that one.
bool gifCanHoldPixels(const unsigned char* data, size_t size) {
    if (size < 13)
        return false;
    const int64_t screenWidth = readLe16(data + 6), screenHeight = readLe16(data + 8);
    if (!sizeAcceptable(screenWidth, screenHeight) || screenWidth * screenHeight > kGifPixelsPerByte * int64_t(size))
        return false;
    size_t at = 13;
    if (data[10] & 0x80)
        at += size_t(3) << ((data[10] & 7) + 1);
    // Skips sub-blocks up to their terminator; returns their payload bytes, or -1 when cut.
    auto skipSubBlocks = [&]() -> int64_t {
        int64_t payload = 0;
        while (at < size) {
            const size_t length = data[at++];
            if (length == 0)
                return payload;
            at += length;
            payload += int64_t(length);
        }
        return -1;
    };
    bool firstFrame = true;
    while (at < size) {
        const unsigned char tag = data[at++];
        if (tag == 0x21) {
            ++at; // the extension's label
            if (skipSubBlocks() < 0)
                return !firstFrame;
        } else if (tag == 0x2C) {
            if (size - at < 10)
                return !firstFrame;
            const int64_t x = readLe16(data + at), y = readLe16(data + at + 2);
            const int64_t width = readLe16(data + at + 4), height = readLe16(data + at + 6);
            const unsigned char flags = data[at + 8];
            at += 9;
            if (flags & 0x80)
                at += size_t(3) << ((flags & 7) + 1);
            ++at; // the LZW code size
            const int64_t raster = skipSubBlocks();
            if (x + width > screenWidth || y + height > screenHeight)
                return false;
            if (raster < 0)
                return !firstFrame;
            if (width * height > kGifPixelsPerByte * raster)
                return false;
            firstFrame = false;
        } else {
            break; // the trailer, or bytes the decoder refuses itself
        }
    }
    return true;
}

// Whether the data can hold the pixels its header declares, checked before stb_image allocates
// them: exactly for uncompressed TGA and for BMP, at the best packing (128 pixels a packet) for RLE
// TGA and at LZW's best for GIF. Other headers are left to the decoder.
bool dataCanHoldPixels(const unsigned char* data, size_t size) {
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
        return gifCanHoldPixels(data, size);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (size < 30)
            return false;
        const uint32_t infoSize = readLe32(data + 14);
        int64_t width = 0, height = 0, bits = 0;
        if (infoSize == 12) {
            width = readLe16(data + 18);
            height = readLe16(data + 20);
            bits = readLe16(data + 24);
        } else {
            if (size < 34)
                return false;
            width = int32_t(readLe32(data + 18));
            height = int32_t(readLe32(data + 22));
            bits = readLe16(data + 28);
        }
        // stb_image reads every compression it accepts as plain rows (it refuses RLE).
        if (width <= 0 || height == 0 || bits == 0)
            return true;
        const int64_t rows = height < 0 ? -height : height;
        // Bounded first so that the products below stay far inside 64 bits.
        if (!sizeAcceptable(width, rows))
            return false;
        const int64_t rowBytes = (width * bits + 31) / 32 * 4;
        const int64_t lastRow = (width * bits + 7) / 8; // the last row's padding may be left out
        return int64_t(readLe32(data + 10)) + rowBytes * (rows - 1) + lastRow <= int64_t(size);
    }
    // Anything else reaching here is taken as TGA.
    if (size < 18)
        return false;
    const int type = data[2];
    const int64_t colourMap = data[1] ? int64_t(readLe16(data + 5)) * ((data[7] + 7) / 8) : 0;
    const int64_t header = 18 + data[0] + colourMap;
    const int64_t pixels = int64_t(readLe16(data + 12)) * readLe16(data + 14);
    const int64_t pixelBytes = (data[16] + 7) / 8;
    if (type >= 1 && type <= 3)
        return header + pixels * pixelBytes <= int64_t(size);
    if (type >= 9 && type <= 11)
        return header + (pixels + 127) / 128 * (1 + pixelBytes) <= int64_t(size);
    return true;
}

void skipBytes(void* user, int n) {
    Reader& r = *static_cast<Reader*>(user);
    if (n < 0) {
        r.at -= std::min(size_t(-(long long)n), r.at);
        return;
    }
    if (size_t(n) > r.size - r.at) {
        r.overrun = true;
        r.at = r.size;
        return;
    }
    r.at += size_t(n);
}

int atEnd(void* user) {
    Reader& r = *static_cast<Reader*>(user);
    return r.ended || r.at >= r.size;
}

} // namespace

bool decodeStb(const unsigned char* data, size_t size, KImage& out) {
    if (size > size_t(INT_MAX) || !dataCanHoldPixels(data, size))
        return false;
    Reader reader{data, size};
    const stbi_io_callbacks callbacks{readBytes, skipBytes, atEnd};
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_callbacks(&callbacks, &reader, &width, &height, &channels, 4);
    if (!rgba)
        return false;
    if (reader.overrun || !sizeAcceptable(width, height)) {
        stbi_image_free(rgba);
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        out.pixels[i] = packArgb(p[0], p[1], p[2], p[3]);
    }
    stbi_image_free(rgba);
    return true;
}

} // namespace imagecodec
