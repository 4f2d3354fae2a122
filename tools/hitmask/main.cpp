// hitmask: turns a picture's alpha into the ".hit" mask the engine's hit test reads.
//
//   hitmask IMAGE [MASK]
//
// Every pixel whose alpha is 128 or more is solid. MASK defaults to IMAGE with its last
// extension replaced by ".hit" (the name the engine looks for beside the image). The file is two
// little-endian 32-bit sizes, then the bits row-major, first pixel in the most significant bit,
// width x height / 8 + 1 bytes.

#include "Platform/System/KUsage.h"
#include "Platform/Images/KImage.h"
#include "Platform/System/KLog.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSolidAlpha = 128;

void putInt32(std::vector<unsigned char>& out, int32_t value) {
    const uint32_t v = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

std::vector<unsigned char> encode(const KImage& image) {
    std::vector<unsigned char> out;
    putInt32(out, image.width);
    putInt32(out, image.height);
    const size_t pixels = size_t(image.width) * size_t(image.height);
    std::vector<unsigned char> bits(pixels / 8 + 1, 0);
    for (size_t i = 0; i < pixels; ++i)
        if ((image.pixels[i] >> 24) >= kSolidAlpha)
            bits[i / 8] |= static_cast<unsigned char>(0x80u >> (i % 8));
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: hitmask IMAGE [MASK]"};
    if (usage.asked(argc, argv))
        return 0;
    if (argc < 2 || argc > 3)
        return usage.fail();
    const std::filesystem::path input = argv[1];
    std::filesystem::path output = argc == 3 ? std::filesystem::path(argv[2]) : input;
    if (argc == 2)
        output.replace_extension(".hit");

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hitmask: cannot read %s\n", input.c_str());
        return 1;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KLog::setEcho(true);
    KImage image;
    if (!decodeImage(bytes.data(), bytes.size(), input.string(), image) || image.empty()) {
        std::fprintf(stderr, "hitmask: %s is not a picture this tool reads\n", input.c_str());
        return 1;
    }
    const std::vector<unsigned char> mask = encode(image);
    const std::filesystem::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(mask.data()), std::streamsize(mask.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "hitmask: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, output, error);
    if (error) {
        std::fprintf(stderr, "hitmask: cannot write %s: %s\n", output.c_str(), error.message().c_str());
        std::filesystem::remove(temporary, error);
        return 1;
    }
    std::printf("%s: %d x %d\n", output.c_str(), image.width, image.height);
    return 0;
}
