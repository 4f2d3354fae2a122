/*
 * Checks a BID header completely before it writes to the output, so a refusal leaves the output as
 * the caller passed it. The pixels then take one of two paths: 3-byte pixels are expanded one by
 * one, 4-byte pixels are copied as a block.
 */
#include "Platform/Images/KImageHandlerBID.h"

#include "Platform/Images/ImageDecoders.h"
#include "Platform/System/KLog.h"

#include <cstring>

bool KImageHandlerBID::decode(const unsigned char* data, size_t size, const std::string& name, KImage& out) {
    if (size < 3 || std::memcmp(data, "BID", 3) != 0) {
        KLog::print("Graphic: %s is not a BID image", name.c_str());
        return false;
    }
    if (size < kHeaderSize) {
        KLog::print("Graphic: BID image %s has a short header", name.c_str());
        return false;
    }
    const uint32_t width = imagecodec::readLe32(data + 7);
    const uint32_t height = imagecodec::readLe32(data + 11);
    const uint32_t bytesPerPixel = imagecodec::readLe32(data + 15);
    const uint32_t dataSize = imagecodec::readLe32(data + 19);
    const bool alpha = data[23] != 0;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || !imagecodec::sizeAcceptable(width, height)) {
        KLog::print("Graphic: BID image %s has an unsupported layout (%u x %u, %u bytes per pixel)", name.c_str(),
                    width, height, bytesPerPixel);
        return false;
    }
    // Widening the first factor makes the whole product 64-bit. A 100 x 50 picture at 3 bytes
    // needs 15000.
    const uint64_t expected = uint64_t(width) * height * bytesPerPixel;
    // The subtraction cannot wrap, since shorter input was refused above. Bytes beyond the
    // expected count are allowed and ignored.
    if (dataSize < expected || dataSize > size - kHeaderSize) {
        KLog::print("Graphic: BID image %s has %u bytes of pixels where %llu are needed (%zu present)", name.c_str(),
                    dataSize, static_cast<unsigned long long>(expected), size - kHeaderSize);
        return false;
    }
    out.width = int(width);
    out.height = int(height);
    out.pixels.resize(size_t(width) * height);
    const unsigned char* source = data + kHeaderSize;
    if (bytesPerPixel == 3) {
        // B, G, R as in the 32-bit layout, without the alpha byte.
        for (uint32_t& p : out.pixels) {
            // Bytes 10 20 30 (hex) become 0xFF302010.
            p = 0xFF000000u | uint32_t(source[2]) << 16 | uint32_t(source[1]) << 8 | source[0];
            source += 3;
        }
        return true;
    }
    std::memcpy(out.pixels.data(), source, size_t(expected));
    // Without the alpha flag the fourth byte is not taken as transparency, so it is overwritten
    // with full opacity.
    if (!alpha)
        for (auto& p : out.pixels)
            p |= 0xFF000000u;
    return true;
}
