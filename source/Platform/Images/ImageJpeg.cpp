#include "Platform/Images/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace imagecodec {

namespace {

constexpr long kMaxWorkingMemory = 512L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    // Warnings (a truncated stream is one) are counted and refused after decoding.
    if (level < 0)
        info->err->num_warnings++;
}

} // namespace

bool decodeJpeg(const unsigned char* data, size_t size, KImage& out) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    // The rows go straight into `out`, which lives outside this frame and so survives the jump.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        out.pixels = {};
        return false;
    }
    jpeg_create_decompress(&info);
    // A progressive file's coefficients are held whole; past this the decode is refused rather
    // than spending that memory on what may be a few bytes of data.
    info.mem->max_memory_to_use = kMaxWorkingMemory;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    if (!sizeAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    // A progressive file is read whole by now: data that ran out is refused before the long
    // output pass over zeros.
    if (!sizeAcceptable(info.output_width, info.output_height) || info.output_components != 4 ||
        errors.base.num_warnings != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Rows go into a buffer that grows as they decode, so a header that declares far more than
    // the data holds stops at the first missing row instead of filling a whole picture.
    const size_t width = info.output_width;
    while (info.output_scanline < info.output_height && errors.base.num_warnings == 0) {
        out.pixels.resize(width * (info.output_scanline + 1));
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.pixels.data() + width * info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (errors.base.num_warnings != 0) {
        jpeg_destroy_decompress(&info);
        out.pixels = {};
        return false;
    }
    jpeg_finish_decompress(&info);
    const bool clean = errors.base.num_warnings == 0;
    const int height = int(info.output_height);
    jpeg_destroy_decompress(&info);
    if (!clean) {
        out.pixels = {};
        return false;
    }
    out.width = int(width);
    out.height = height;
    return true;
}

} // namespace imagecodec
