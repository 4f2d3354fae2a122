#pragma once

#include <cstdint>
#include <vector>

// Output modes of a clip: packed RGB bytes, or RGBA bytes for clips whose alpha travels in
// the right half of each stored picture (see KVideoClip).
enum class KVideoOutputMode { RGB = 1, RGBA = 2 };

// One decoded picture in its stored YUV form, as a decoder hands it over (the planes stay
// valid until the decoder's next call). Chroma planes are subsampled by the two shifts.
struct KVideoPicture {
    const uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
    int width = 0;
    int height = 0;
    int chromaShiftX = 1;
    int chromaShiftY = 1;
    bool fullRange = false;
    bool bt709 = false;
};

// One converted frame: rows of 3 (RGB) or 4 (RGBA) bytes per pixel, in R, G, B, A order.
struct KVideoFrame {
    int number = 0;      // frame number inside the clip, from 0
    int64_t index = 0;   // number counted across loops; orders frames in the queue
    int width = 0;
    int height = 0;
    int bytesPerPixel = 3;
    std::vector<uint8_t> pixels;

    bool hasPixels() const { return !pixels.empty(); }
};

// Converts a picture into the frame's pixels for the mode. With RGBA the left half of the
// picture gives the colours and the luma of the right half the alpha.
void convertVideoPicture(const KVideoPicture& picture, KVideoOutputMode mode, KVideoFrame& frame);
