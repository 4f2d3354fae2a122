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
    bool overrun = false;
};

int readBytes(void* user, char* out, int wanted) {
    Reader& r = *static_cast<Reader*>(user);
    const size_t count = std::min(size_t(std::max(wanted, 0)), r.size - r.at);
    if (count == 0 && wanted > 0)
        r.overrun = true;
    std::memcpy(out, r.data + r.at, count);
    r.at += count;
    return int(count);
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
    return r.at >= r.size;
}

} // namespace

bool decodeStb(const unsigned char* data, size_t size, KImage& out) {
    if (size > size_t(INT_MAX))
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
