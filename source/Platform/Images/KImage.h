#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: 32-bit pixels 0xAARRGGBB (bytes B, G, R, A in memory), rows top first.
struct KImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
};

// Largest side we accept from a file; bigger headers are taken as corrupt.
constexpr int kMaxImageSide = 16384;

// Decodes PNG, JPEG, TGA, BMP, GIF, DDS (DXT1/3/5), uncompressed PVR, ETC1 PKM and BID images
// from memory.
// The format comes from the data's signature (TGA, which has none, from the name's extension).
// Failures leave `out` empty; the reason ("the image file is empty") goes to problem when given,
// else to the log as "Error in <name>: <reason>".
bool decodeImage(const unsigned char* data, size_t size, const std::string& name, KImage& out,
                 std::string* problem = nullptr);

// Reads an image file through the file layer and decodes it on the calling thread (any thread).
// A file that cannot be read is logged as "Graphic: cannot open <name>"; `out` is then empty.
bool loadImageFile(const std::string& name, KImage& out, std::string* problem = nullptr);
