/*
 * Turns a decoded YUV picture into tightly packed RGB or RGBA rows. The chroma shifts choose the
 * libyuv routine, the colour flags choose its matrix, and in RGBA mode a second pass overwrites
 * the alpha bytes with values looked up from the luma of the picture's right half.
 */
#include "Platform/Video/KVideoFrame.h"

#include <libyuv.h>

#include <array>

namespace {

using YuvToRgb = int (*)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*,
                         int, const libyuv::YuvConstants*, int, int);

// libyuv names formats by little-endian words: "RGB24" is B, G, R in memory and "ARGB" is
// B, G, R, A. Swapping U and V with the mirrored (Yvu) matrices gives R, G, B (A) instead.
YuvToRgb pickConverter(const KVideoPicture& p, bool alpha) {
    if (p.chromaShiftX == 0 && p.chromaShiftY == 0)
        return alpha ? libyuv::I444ToARGBMatrix : libyuv::I444ToRGB24Matrix;
    if (p.chromaShiftX == 1 && p.chromaShiftY == 0)
        return alpha ? libyuv::I422ToARGBMatrix : libyuv::I422ToRGB24Matrix;
    // Any other pair of shifts is handled as 4:2:0, the layout KVideoPicture defaults to.
    return alpha ? libyuv::I420ToARGBMatrix : libyuv::I420ToRGB24Matrix;
}

const libyuv::YuvConstants* pickMatrix(const KVideoPicture& p) {
    if (p.bt709)
        return p.fullRange ? &libyuv::kYvuF709Constants : &libyuv::kYvuH709Constants;
    return p.fullRange ? &libyuv::kYvuJPEGConstants : &libyuv::kYvuI601Constants;
}

// Luma to alpha: limited-range video keeps black at 16 and white at 235.
const std::array<uint8_t, 256>& alphaTable(bool fullRange) {
    static const std::array<std::array<uint8_t, 256>, 2> tables = [] {
        std::array<std::array<uint8_t, 256>, 2> t{};
        for (int y = 0; y < 256; ++y) {
            // Luma 16 gives 0, 126 gives 110 * 255 / 219 = 128 and 235 gives 255. Luma 0 would
            // give -18 and 255 would give 278, so the value is clamped before the cast.
            int limited = (y - 16) * 255 / 219;
            t[0][y] = static_cast<uint8_t>(limited < 0 ? 0 : limited > 255 ? 255 : limited);
            t[1][y] = static_cast<uint8_t>(y);
        }
        return t;
    }();
    return tables[fullRange ? 1 : 0];
}

} // namespace

void convertVideoPicture(const KVideoPicture& picture, KVideoOutputMode mode, KVideoFrame& frame) {
    bool alpha = mode == KVideoOutputMode::RGBA;
    int width = alpha ? picture.width / 2 : picture.width;
    int height = picture.height;
    frame.width = width;
    frame.height = height;
    frame.bytesPerPixel = alpha ? 4 : 3;
    if (width <= 0 || height <= 0) {
        frame.pixels.clear();
        return;
    }
    int rowBytes = width * frame.bytesPerPixel;
    frame.pixels.resize(static_cast<size_t>(rowBytes) * height);
    // V goes in where libyuv expects U, to match the Yvu matrices from pickMatrix; changing one
    // without the other would give wrong colours.
    pickConverter(picture, alpha)(picture.plane[0], picture.stride[0], picture.plane[2], picture.stride[2],
                                  picture.plane[1], picture.stride[1], frame.pixels.data(), rowBytes,
                                  pickMatrix(picture), width, height);
    if (!alpha)
        return;
    const auto& table = alphaTable(picture.fullRange);
    // With an odd width the middle column belongs to neither half: 641 gives a width of 320 and a
    // mask that starts at column 321.
    int maskLeft = picture.width - width;
    for (int row = 0; row < height; ++row) {
        const uint8_t* mask = picture.plane[0] + static_cast<ptrdiff_t>(row) * picture.stride[0] + maskLeft;
        // The + 3 starts at the alpha byte of the row's first pixel, and x * 4 then steps from one
        // alpha byte to the next.
        uint8_t* out = frame.pixels.data() + static_cast<size_t>(row) * rowBytes + 3;
        for (int x = 0; x < width; ++x)
            out[x * 4] = table[mask[x]];
    }
}
