#pragma once

#include "Platform/Images/KImage.h"

// The engine's own raw image format, ".bid": a 24-byte little-endian header ("BID", four bytes
// not read, width, height, bytes per pixel, data size, alpha flag) and the pixels in the decoded
// layout (0xAARRGGBB words), copied unchanged; 3-byte pixels are those words without the alpha
// byte, and are opaque.
class KImageHandlerBID {
public:
    static constexpr size_t kHeaderSize = 24;

    // Refuses (false, logged with the name) a wrong signature, a short header, pixels of other
    // than 3 or 4 bytes, or a data size that does not cover the width and height or that
    // exceeds the bytes present.
    static bool decode(const unsigned char* data, size_t size, const std::string& name, KImage& out);
    // Writing BID files is not offered.
    static bool encode(const KImage&, std::string&) { return false; }
};
