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

// Whether the data can hold the pixels its header declares, checked before stb_image allocates
// them: exactly for uncompressed TGA and for BMP, at the best packing (128 pixels a packet) for RLE
// TGA. Other headers are left to the decoder.
bool dataCanHoldPixels(const unsigned char* data, size_t size) {
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
        return true;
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
