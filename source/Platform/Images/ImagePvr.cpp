#include "Platform/Images/ImageDecoders.h"

#include <cstring>

namespace imagecodec {

namespace {

constexpr size_t kPvrHeaderSize = 52;
constexpr uint32_t kVersion3 = 0x03525650;

struct Channel {
    char name = 0;
    unsigned bits = 0;
};

// Expands a channel value of `bits` bits to 0..255.
unsigned expand(uint32_t value, unsigned bits) {
    if (bits >= 8)
        return value >> (bits - 8);
    const uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
}

} // namespace

// Version 3 files with an uncompressed layout of up to four channels (r, g, b, a, l) of up to
// eight bits each. Byte-sized channels are stored in the listed order; packed 16-bit words hold
// the first listed channel in their highest bits.
bool decodePvr(const unsigned char* data, size_t size, KImage& out) {
    if (size < kPvrHeaderSize || readLe32(data) != kVersion3)
        return false;
    const unsigned char* format = data + 8;
    if (readLe32(format + 4) == 0)
        return false; // a compressed format (PVRTC, ETC...): not decoded here
    Channel channels[4];
    unsigned totalBits = 0;
    bool byteChannels = true;
    for (int i = 0; i < 4; ++i) {
        channels[i].name = char(format[i]);
        channels[i].bits = format[4 + i];
        if (channels[i].bits > 8 || (channels[i].name == 0) != (channels[i].bits == 0))
            return false;
        if (channels[i].name && !std::strchr("rgbal", channels[i].name))
            return false;
        totalBits += channels[i].bits;
        if (channels[i].bits != 0 && channels[i].bits != 8)
            byteChannels = false;
    }
    if (totalBits == 0 || (!byteChannels && totalBits != 16))
        return false;
    const uint32_t height = readLe32(data + 24);
    const uint32_t width = readLe32(data + 28);
    const uint32_t metaSize = readLe32(data + 48);
    if (!sizeAcceptable(width, height) || metaSize > size - kPvrHeaderSize)
        return false;
    const size_t bytesPerPixel = totalBits / 8;
    const size_t offset = kPvrHeaderSize + metaSize;
    if ((size - offset) / bytesPerPixel / width < height)
        return false;

    out.width = int(width);
    out.height = int(height);
    out.pixels.resize(size_t(width) * height);
    const unsigned char* p = data + offset;
    for (auto& pixel : out.pixels) {
        unsigned r = 0, g = 0, b = 0, a = 255;
        unsigned value[4] = {};
        if (byteChannels) {
            for (int i = 0, at = 0; i < 4; ++i)
                if (channels[i].bits)
                    value[i] = p[at++];
        } else {
            unsigned word = unsigned(p[0]) | unsigned(p[1]) << 8;
            unsigned shift = 16;
            for (int i = 0; i < 4; ++i) {
                if (!channels[i].bits)
                    continue;
                shift -= channels[i].bits;
                value[i] = expand((word >> shift) & ((1u << channels[i].bits) - 1), channels[i].bits);
            }
        }
        for (int i = 0; i < 4; ++i) {
            switch (channels[i].name) {
            case 'r': r = value[i]; break;
            case 'g': g = value[i]; break;
            case 'b': b = value[i]; break;
            case 'a': a = value[i]; break;
            case 'l': r = g = b = value[i]; break;
            default: break;
            }
        }
        pixel = packArgb(r, g, b, a);
        p += bytesPerPixel;
    }
    return true;
}

} // namespace imagecodec
