#include "Platform/Images/ImageDecoders.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace imagecodec {

namespace {

// Deflate never packs more than about 1032 bytes into one.
constexpr uint64_t kMaxDeflateRatio = 1032;

struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at)
        png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void onWarning(png_structp, png_const_charp) {}

} // namespace

// Through libpng's classic interface: its simplified one decodes interlaced 16-bit files with
// every other row wrong in the libpng that Debian ships.
bool decodePng(const unsigned char* data, size_t size, KImage& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{data, size};
    std::vector<png_bytep> rows;
    // `out` and `rows` live outside this frame, so they survive the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        out.pixels = {};
        return false;
    }
    if (!info)
        png_longjmp(png, 1);
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // The compressed data must be able to hold the rows it declares before they are allocated.
    const uint64_t rawBytes = uint64_t(height) * (png_get_rowbytes(png, info) + 1);
    if (!sizeAcceptable(width, height) || rawBytes > uint64_t(size) * kMaxDeflateRatio)
        png_longjmp(png, 1);

    // As libpng's simplified reading does (and so the pictures look as they always have): sRGB
    // out, and 16-bit files without a colour space taken as linear.
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    if (png_get_bit_depth(png, info) == 16 && !png_get_valid(png, info, PNG_INFO_gAMA) &&
        !png_get_valid(png, info, PNG_INFO_sRGB))
        png_set_gamma(png, PNG_DEFAULT_sRGB, PNG_GAMMA_LINEAR);
    // Whatever the file holds becomes 8-bit B, G, R, A: 0xAARRGGBB words on a little-endian machine.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_longjmp(png, 1);

    out.pixels.assign(size_t(width) * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + size_t(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = int(width);
    out.height = int(height);
    return true;
}

} // namespace imagecodec
