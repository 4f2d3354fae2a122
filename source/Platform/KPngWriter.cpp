/*
 * Encodes RGBA bytes as PNG in memory through libpng's simplified API, and writes a file only once
 * the encoding has succeeded. A failure leaves the buffer empty.
 */
#include "Platform/KPngWriter.h"

#include "Platform/KLog.h"
#include "Platform/KSafeFile.h"

#include <png.h>

bool KPngWriter::encode(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png) {
    png.clear();
    if (width <= 0 || height <= 0 || !rgba)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first pass has no buffer and only obtains the size; the second one writes. The row
    // stride of 0 means rows without padding.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) {
        KLog::print("Game: cannot encode PNG: %s", image.message);
        return false;
    }
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba, 0, nullptr)) {
        KLog::print("Game: cannot encode PNG: %s", image.message);
        png.clear();
        return false;
    }
    // Trims the buffer to the count the second pass reported.
    png.resize(size);
    return true;
}

bool KPngWriter::writeFile(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> png;
    return encode(width, height, rgba, png) &&
           KSafeFile::write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}
