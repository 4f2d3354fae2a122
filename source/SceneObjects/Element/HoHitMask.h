#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A one-bit mask that refines an element's hit rectangle, read from the ".hit" file beside its
// image: two little-endian signed 32-bit sizes (width, height in mask pixels), then the bits
// as one row-major stream, most significant bit first, width x height / 8 + 1 bytes.
//
// A file with a size of 0 or less, a side above kMaxSide, or fewer bytes than the sizes ask
// for is refused with a log line and leaves the mask empty; the rectangle alone then decides.
class HoHitMask {
public:
    static constexpr int32_t kMaxSide = 16384;

    // Reads the file through the file layer. A missing file gives false silently (most images
    // have no mask); a refused one gives false with a log line. The previous mask is dropped.
    bool load(const std::string& path);
    // The same from bytes in memory; name is only for the log.
    bool read(const unsigned char* data, size_t size, const char* name);
    void clear();

    bool empty() const { return bits_.empty(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int64_t pixelCount() const { return int64_t(width_) * height_; }
    // Bit i of the stream; false for i outside [0, width x height).
    bool bit(int64_t index) const;

    // The image path with its last extension replaced by ".hit"; empty when it has no ".".
    static std::string pathForImage(const char* imagePath);
    // Bytes of mask bits a file of that size carries.
    static size_t byteCount(int32_t width, int32_t height) { return size_t(int64_t(width) * height / 8 + 1); }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> bits_;
};
