/*
 * Encodes pixels with libpng's simplified API and can save the result. Both public encode
 * overloads go through encodeAs and differ only in the byte order they declare; the writeFile
 * overloads encode into memory first and touch the disk only when that succeeds. A failed encode
 * leaves the PNG buffer empty.
 */
#include "Platform/Images/KPngWriter.h"

#include "Platform/System/KLog.h"
#include "Platform/Files/KSafeFile.h"

#include <png.h>

namespace {

bool encodeAs(png_uint_32 format, int width, int height, const void* pixels, std::vector<uint8_t>& png) {
    png.clear();
    if (width <= 0 || height <= 0 || !pixels)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The 0 after it asks for no 8-bit
    // conversion, and the 0 after the pixels is the row stride, meaning rows packed at width * 4
    // bytes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) {
        KLog::print("Game: cannot encode PNG: %s", image.message);
        return false;
    }
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, nullptr)) {
        KLog::print("Game: cannot encode PNG: %s", image.message);
        png.clear();
        return false;
    }
    // The second call stores the number of bytes really written in size, so the buffer is cut to
    // it.
    png.resize(size);
    return true;
}

bool writeEncoded(const std::string& path, const std::vector<uint8_t>& png) {
    return KSafeFile::write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

} // namespace

bool KPngWriter::encode(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png) {
    return encodeAs(PNG_FORMAT_RGBA, width, height, rgba, png);
}

bool KPngWriter::encode(int width, int height, const uint32_t* argb, std::vector<uint8_t>& png) {
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    return encodeAs(PNG_FORMAT_BGRA, width, height, argb, png);
}

bool KPngWriter::writeFile(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> png;
    return encode(width, height, rgba, png) && writeEncoded(path, png);
}

bool KPngWriter::writeFile(const std::string& path, int width, int height, const uint32_t* argb) {
    std::vector<uint8_t> png;
    return encode(width, height, argb, png) && writeEncoded(path, png);
}
