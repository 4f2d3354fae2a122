/*
 * Reads the first picture of an icon or cursor file, along with a cursor's hot spot. The directory
 * entry gives the picture's place and length, and its leading bytes decide whether it goes to the
 * PNG decoder or to the bitmap reader here. Each decode starts by clearing the image and hot spot,
 * and a failure logs the name and leaves the image empty.
 */
#include "Platform/Images/KCursorFile.h"

#include "Platform/Images/ImageDecoders.h"
#include "Platform/System/KLog.h"

#include <algorithm>
#include <cstring>

using imagecodec::readLe32;

namespace {

constexpr size_t kDirectory = 6;
constexpr size_t kEntry = 16;
constexpr size_t kInfoHeader = 40;

uint16_t readLe16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Bytes of one row of width pixels at bits per pixel, padded to 4 bytes.
size_t rowBytes(size_t width, size_t bits) {
    // 33 pixels at 1 bit round up to two 32-bit words, 8 bytes.
    return (width * bits + 31) / 32 * 4;
}

// A BMP without its file header: the colour rows (1, 4, 8, 24 or 32 bits, uncompressed) and
// the AND mask that makes pixels transparent. 32-bit rows with an alpha of their own keep it.
bool decodeBitmap(const unsigned char* data, size_t size, KImage& out) {
    if (size < kInfoHeader)
        return false;
    const uint32_t headerSize = readLe32(data);
    const int32_t width = int32_t(readLe32(data + 4));
    // This height counts the colour rows and the mask rows together, so a 32-row picture stores
    // 64. A negative value fails the size check below.
    const int32_t doubleHeight = int32_t(readLe32(data + 8));
    const uint16_t bits = readLe16(data + 14);
    const uint32_t compression = readLe32(data + 16);
    uint32_t colours = readLe32(data + 32);
    const int32_t height = doubleHeight / 2;
    if (headerSize < kInfoHeader || headerSize > size || compression != 0 || !imagecodec::sizeAcceptable(width, height))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    // A zero or oversized count means the full palette, such as 16 entries at 4 bits.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = 1u << bits;
    // Deeper pictures have no palette here, so their rows start straight after the header.
    if (bits > 8)
        colours = 0;
    const size_t palette = headerSize;
    const size_t pixels = palette + size_t(colours) * 4;
    const size_t colourRow = rowBytes(size_t(width), bits), maskRow = rowBytes(size_t(width), 1);
    const size_t colourBytes = colourRow * size_t(height);
    // `pixels > size` must be tested first, or the subtraction would wrap.
    if (pixels > size || size - pixels < colourBytes)
        return false;
    // Some writers leave the mask out of 32-bit pictures; alpha then does all the work.
    const bool hasMask = size - pixels - colourBytes >= maskRow * size_t(height);
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height), 0);
    // Stays false when every alpha byte of a 32-bit picture is zero; the mask, if present, then
    // decides what shows.
    bool anyAlpha = false;
    for (int32_t row = 0; row < height; ++row) {
        // Rows are stored bottom up, so output row 0 comes from the last stored line.
        const unsigned char* line = data + pixels + colourRow * size_t(height - 1 - row);
        for (int32_t x = 0; x < width; ++x) {
            unsigned r = 0, g = 0, b = 0, a = 255;
            if (bits == 32 || bits == 24) {
                const unsigned char* p = line + size_t(x) * (bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
                if (bits == 32) {
                    a = p[3];
                    anyAlpha = anyAlpha || a != 0;
                }
            } else {
                const size_t bit = size_t(x) * bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const unsigned index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past a short palette takes its last entry, which keeps the read inside
                // the checked data: with 10 colours, index 15 reads entry 9.
                const unsigned char* entry = data + palette + size_t(std::min<unsigned>(index, colours - 1)) * 4;
                b = entry[0];
                g = entry[1];
                r = entry[2];
            }
            out.pixels[size_t(row) * size_t(width) + size_t(x)] = imagecodec::packArgb(r, g, b, a);
        }
    }
    if (hasMask && !(bits == 32 && anyAlpha)) {
        const unsigned char* mask = data + pixels + colourBytes;
        for (int32_t row = 0; row < height; ++row) {
            const unsigned char* line = mask + maskRow * size_t(height - 1 - row);
            for (int32_t x = 0; x < width; ++x) {
                uint32_t& pixel = out.pixels[size_t(row) * size_t(width) + size_t(x)];
                const bool clear = (line[x / 8] >> (7 - x % 8)) & 1;
                // A set mask bit wipes the pixel to transparent black; a clear one makes it
                // opaque, replacing a 32-bit picture's zero alpha.
                pixel = clear ? 0 : (pixel | 0xFF000000u);
            }
        }
    }
    return true;
}

} // namespace

// Weighs the first four bytes alone, with the type being 1 or 2, so a match is a hint and `decode`
// still checks the rest. Testing the size first keeps short input from being read.
bool KCursorFile::looksLikeOne(const unsigned char* data, size_t size) {
    return size >= 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0;
}

bool KCursorFile::decode(const unsigned char* data, size_t size, const std::string& name) {
    image = KImage();
    hotX = hotY = 0;
    const bool cursor = looksLikeOne(data, size) && data[2] == 2;
    if (!looksLikeOne(data, size) || size < kDirectory + kEntry || readLe16(data + 4) == 0) {
        KLog::print("Image: '%s' is no icon or cursor file", name.c_str());
        return false;
    }
    const unsigned char* entry = data + kDirectory;
    const uint32_t length = readLe32(entry + 8), offset = readLe32(entry + 12);
    // Checking the offset first keeps `size - offset` from wrapping: in a 120-byte file, offset
    // 100 with length 50 is refused because 50 > 20.
    if (offset > size || length > size - offset) {
        KLog::print("Image: '%s' has a picture outside the file", name.c_str());
        return false;
    }
    const unsigned char* picture = data + offset;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = length >= 8 && std::memcmp(picture, kPng, 8) == 0;
    if (!(png ? imagecodec::decodePng(picture, length, image) : decodeBitmap(picture, length, image))) {
        image = KImage();
        KLog::print("Image: '%s' holds a picture that cannot be read", name.c_str());
        return false;
    }
    if (cursor) {
        // For a cursor these two entry words hold the hot spot. Both decoders refuse empty
        // pictures, so the upper bound is at least 0; a hot spot of 20 in a 16-pixel width becomes
        // 15.
        hotX = std::clamp<int>(readLe16(entry + 4), 0, image.width - 1);
        hotY = std::clamp<int>(readLe16(entry + 6), 0, image.height - 1);
    }
    return true;
}
