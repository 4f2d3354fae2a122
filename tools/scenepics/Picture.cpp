/*
 * Samples a shading function once at each pixel's centre, packs the colours into 32-bit words and
 * hands the whole buffer to the PNG writer.
 */
#include "Picture.h"

#include "Platform/Images/KPngWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

uint32_t pack(Color c) {
    // Clamped first, as converting an out-of-range float to unsigned is undefined; adding 0.5
    // rounds to nearest, so 0.5 becomes 128.
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

} // namespace

bool draw(const std::filesystem::path& file, int width, int height, const std::function<Color(float, float)>& shade) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                pack(shade((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height)));
    // This overload throws if the folder cannot be made; false covers only a failed write.
    std::filesystem::create_directories(file.parent_path());
    if (!KPngWriter::writeFile(file.string(), width, height, pixels.data())) {
        std::fprintf(stderr, "scenepics: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}
