// particlepics <game folder>: draws the demo's particle pictures into data/particles/: a 4 x 2
// sheet of sparks (a star that flares and fades over eight cells) and four soft smoke puffs
// for smoke.anim.
#include "Platform/System/KUsage.h"
#include "Platform/Images/KPngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A picture is an alpha and a colour for every point of a cell; the writer averages 4 x 4
// samples inside each pixel.
struct Paint {
    float r, g, b, a;
};
using Painter = std::function<Paint(float x, float y)>; // x, y in -1..1 across the cell

uint32_t pixel(const Paint& p) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return byte(p.a) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b);
}

// Cells of size x size, columns across, painted by cell index.
bool writeSheet(const fs::path& path, int size, int columns, int rows,
                const std::function<Painter(int cell)>& painterFor) {
    const int width = size * columns, height = size * rows;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    constexpr int kSamples = 4;
    for (int cell = 0; cell < columns * rows; ++cell) {
        const Painter paint = painterFor(cell);
        const int left = (cell % columns) * size, top = (cell / columns) * size;
        for (int py = 0; py < size; ++py)
            for (int px = 0; px < size; ++px) {
                Paint sum{0, 0, 0, 0};
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const float x = (px + (sx + 0.5f) / kSamples) / size * 2 - 1;
                        const float y = (py + (sy + 0.5f) / kSamples) / size * 2 - 1;
                        const Paint p = paint(x, y);
                        sum = {sum.r + p.r * p.a, sum.g + p.g * p.a, sum.b + p.b * p.a, sum.a + p.a};
                    }
                const float n = kSamples * kSamples;
                const float a = sum.a / n;
                const Paint average = a > 0 ? Paint{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a} : Paint{0, 0, 0, 0};
                pixels[static_cast<size_t>(top + py) * width + left + px] = pixel(average);
            }
    }
    fs::create_directories(path.parent_path());
    if (!KPngWriter::writeFile(path.string(), width, height, pixels.data())) {
        std::fprintf(stderr, "particlepics: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// A four-pointed star with a round glow; flare 0..1 grows the rays, fade dims it.
Painter spark(float flare, float fade) {
    return [flare, fade](float x, float y) {
        const float d = std::hypot(x, y);
        const float glow = std::max(0.0f, 1 - d / (0.35f + 0.3f * flare));
        const float ray = std::max(0.0f, 1 - std::min(std::fabs(x), std::fabs(y)) * 12) *
                          std::max(0.0f, 1 - d / (0.5f + 0.5f * flare));
        const float a = std::min(1.0f, glow * glow + ray) * fade;
        return Paint{1.0f, 0.85f + 0.15f * glow, 0.45f + 0.55f * glow, a};
    };
}

// A soft grey puff made of a few overlapping blobs; the frame shifts and swells them.
Painter puff(int frame) {
    return [frame](float x, float y) {
        const float t = frame / 3.0f;
        const float blobs[3][3] = {{-0.25f, 0.1f, 0.45f}, {0.2f, -0.05f, 0.5f}, {0.0f, -0.3f, 0.4f}};
        float density = 0;
        for (const auto& blob : blobs) {
            const float radius = blob[2] * (0.8f + 0.35f * t);
            const float d = std::hypot(x - blob[0] * (1 + 0.3f * t), y - blob[1] - 0.1f * t) / radius;
            density += std::max(0.0f, 1 - d * d);
        }
        const float a = std::min(1.0f, density) * (0.85f - 0.15f * t);
        const float shade = 0.55f + 0.2f * std::min(1.0f, density);
        return Paint{shade, shade, shade * 1.04f, a};
    };
}

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: particlepics <game folder>"};
    if (usage.asked(argc, argv))
        return 0;
    if (argc != 2)
        return usage.fail();
    const fs::path folder = fs::path(argv[1]) / "data" / "particles";
    bool ok = writeSheet(folder / "spark.png", 16, 4, 2, [](int cell) {
        const float t = cell / 7.0f;
        return spark(std::sin(t * 3.14159f), 1 - 0.6f * t);
    });
    for (int frame = 0; frame < 4; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "smoke_%02d.png", frame + 1);
        ok &= writeSheet(folder / name, 32, 1, 1, [frame](int) { return puff(frame); });
    }
    return ok ? 0 : 1;
}
