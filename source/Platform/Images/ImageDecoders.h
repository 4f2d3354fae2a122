#pragma once

#include "Platform/Images/KImage.h"

// One decoder per format family; each checks every length it reads and returns false on bad data.
namespace imagecodec {

bool decodePng(const unsigned char* data, size_t size, KImage& out);
bool decodeJpeg(const unsigned char* data, size_t size, KImage& out);
// TGA, BMP and GIF (first frame).
bool decodeStb(const unsigned char* data, size_t size, KImage& out);
bool decodeDds(const unsigned char* data, size_t size, KImage& out);
bool decodePvr(const unsigned char* data, size_t size, KImage& out);
// ETC1 pixels in a PKM container.
bool decodePkm(const unsigned char* data, size_t size, KImage& out);

// Shared size check: a positive size no larger than kMaxImageSide.
inline bool sizeAcceptable(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

inline uint32_t readLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t packArgb(unsigned r, unsigned g, unsigned b, unsigned a) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace imagecodec
