/*
 * Reads a mask from a file or from memory and answers whether single pixels are set. The size and
 * bits are stored only after all checks pass, so a failed read leaves the mask empty.
 */
#include "SceneObjects/Element/HoHitMask.h"

#include "Core/Resources/EFileBuffer.h"
#include "Platform/System/KLog.h"

#include <cstring>

namespace {

int32_t readInt32(const unsigned char* p) {
    // Widened to unsigned first, as shifting a high byte by 24 could overflow a signed int.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

bool HoHitMask::load(const std::string& path) {
    clear();
    EFileBuffer file;
    if (path.empty() || !file.load(path))
        return false;
    return read(reinterpret_cast<const unsigned char*>(file.data.get()), size_t(file.size), path.c_str());
}

bool HoHitMask::read(const unsigned char* data, size_t size, const char* name) {
    clear();
    if (!data || size < 8) {
        KLog::print("Hit mask %s: too short for its sizes (%zu bytes)", name, size);
        return false;
    }
    const int32_t width = readInt32(data), height = readInt32(data + 4);
    // Also bounds the allocation below: the largest mask takes 33554433 bytes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        KLog::print("Hit mask %s: refused size %d x %d", name, int(width), int(height));
        return false;
    }
    const size_t bytes = byteCount(width, height);
    // The subtraction cannot wrap, as size is at least 8 here; surplus bytes are ignored.
    if (size - 8 < bytes) {
        KLog::print("Hit mask %s: %zu bytes of bits where %d x %d needs %zu", name, size - 8, int(width),
                    int(height), bytes);
        return false;
    }
    bits_.assign(data + 8, data + 8 + bytes);
    width_ = width;
    height_ = height;
    return true;
}

void HoHitMask::clear() {
    width_ = height_ = 0;
    bits_.clear();
}

bool HoHitMask::bit(int64_t index) const {
    if (index < 0 || index >= pixelCount())
        return false;
    // Index 10 is in byte 1, shifted right by 5.
    return (bits_[size_t(index / 8)] >> (7 - index % 8)) & 1;
}

std::string HoHitMask::pathForImage(const char* imagePath) {
    if (!imagePath)
        return {};
    const char* dot = std::strrchr(imagePath, '.');
    if (!dot)
        return {};
    return std::string(imagePath, size_t(dot - imagePath)) + ".hit";
}
