// demosplash <game folder>: writes the demo game's "game.xml" and its splash picture, drawn
// here from simple shapes (a night sky with a magnifying glass).
#include "Platform/System/KUsage.h"
#include "Platform/Images/KPngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Paints a picture from geometry alone and writes it beside a fixed XML text. main writes the XML
// first, then hands nightSky to writePicture, which calls it for several points in each pixel,
// averages the colours and passes the bytes to KPngWriter. nightSky works back to front, so each
// later shape covers or tints what is already there. Shape positions are in pixels of the 640 by
// 480 picture, so changing the size constants does not move or scale the moon and glass.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSamples = 3; // per axis, for smooth edges

struct Color {
    float r, g, b;
};

Color mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Point {
    float x, y;
};

// Even-odd test: follows a ray from the point towards larger x and flips the result at each edge
// it crosses, so an odd number of crossings means inside.
bool insidePolygon(const std::vector<Point>& poly, float x, float y) {
    bool inside = false;
    // j trails i and starts at the last vertex, which brings in the closing edge. With an empty
    // polygon j wraps round, but the loop body never runs.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // One end must lie strictly beyond y and the other not, so horizontal edges are skipped,
        // the division below never sees zero, and a shared vertex is not counted twice.
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    return inside;
}

float distance(float x, float y, float cx, float cy) {
    return std::hypot(x - cx, y - cy);
}

// A picture is a colour for every point; the writer averages samples inside each pixel.
using Painter = std::function<Color(float x, float y)>;

bool writePicture(const fs::path& path, const Painter& paint) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            Color sum{0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // With three samples per axis the offsets are 1/6, 1/2 and 5/6 of a pixel,
                    // evenly spaced around its centre.
                    Color c = paint(px + (sx + 0.5f) / kSamples, py + (sy + 0.5f) / kSamples);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            float n = kSamples * kSamples;
            uint8_t* out = &rgba[(static_cast<size_t>(py) * kWidth + px) * 4];
            // Adding 0.5 before the cast rounds instead of truncating: 0.5 gives 128, and 1.0
            // gives 255.5, which still fits as 255.
            out[0] = static_cast<uint8_t>(std::clamp(sum.r / n, 0.0f, 1.0f) * 255 + 0.5f);
            out[1] = static_cast<uint8_t>(std::clamp(sum.g / n, 0.0f, 1.0f) * 255 + 0.5f);
            out[2] = static_cast<uint8_t>(std::clamp(sum.b / n, 0.0f, 1.0f) * 255 + 0.5f);
            out[3] = 255;
        }
    }
    fs::create_directories(path.parent_path());
    if (!KPngWriter::writeFile(path.string(), kWidth, kHeight, rgba.data())) {
        std::fprintf(stderr, "demosplash: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Stars: a fixed scatter from a small linear congruential sequence.
bool isStar(float x, float y) {
    // Built once, on the first call, because this function runs for each sample of the picture.
    static const std::vector<Point> stars = [] {
        std::vector<Point> s;
        uint32_t state = 12345;
        auto next = [&state] {
            // Unsigned overflow wraps at 32 bits and serves as the modulus; the fixed seed gives
            // the same stars on each run.
            state = state * 1103515245u + 12345u;
            return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
        };
        for (int i = 0; i < 90; ++i)
            s.push_back({next() * kWidth, next() * kHeight * 0.7f});
        return s;
    }();
    for (const Point& p : stars)
        if (distance(x, y, p.x, p.y) < 1.1f)
            return true;
    return false;
}

Color nightSky(float x, float y) {
    const Color gold{0.93f, 0.76f, 0.32f};
    Color c = mix(Color{0.03f, 0.04f, 0.16f}, Color{0.28f, 0.12f, 0.35f}, y / kHeight);
    if (isStar(x, y))
        c = {0.95f, 0.95f, 0.85f};
    float moon = distance(x, y, 150, 130);
    if (moon < 110)
        c = mix(c, Color{0.5f, 0.5f, 0.62f}, (110 - moon) / 110 * 0.35f);
    if (moon < 60)
        c = {0.92f, 0.9f, 0.78f};
    // The magnifying glass: a ring, a pale lens and a handle.
    float lens = distance(x, y, 380, 220);
    if (lens < 90)
        c = mix(c, Color{0.7f, 0.85f, 1.0f}, 0.25f);
    if (lens >= 90 && lens < 106)
        c = gold;
    // Corners go round the outline in order, as insidePolygon needs. The first two lie about 100
    // from the lens centre, inside the ring's 90 to 106 band, so the handle joins it.
    std::vector<Point> handle = {{440, 300}, {458, 282}, {560, 384}, {542, 402}};
    if (insidePolygon(handle, x, y))
        c = mix(gold, Color{0.45f, 0.25f, 0.1f}, 0.5f);
    return c;
}

const char* const kGameXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Game>
  <GameName>Hidden Object Demo</GameName>
  <SafeGameName>HiddenObjectDemo</SafeGameName>
  <GameVersion>0.1</GameVersion>
  <ScreenWidth>1024</ScreenWidth>
  <ScreenHeight>768</ScreenHeight>
  <WideScreen>0</WideScreen>
  <WideScreenWidth>1024</WideScreenWidth>
  <HDResolution>0</HDResolution>
  <CollectorsEdition>0</CollectorsEdition>
  <ShowMousePointer>1</ShowMousePointer>
</Game>
)";

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: demosplash <game folder>"};
    if (usage.asked(argc, argv))
        return 0;
    if (argc != 2)
        return usage.fail();
    fs::path root = argv[1];
    std::ofstream xml(root / "game.xml", std::ios::binary | std::ios::trunc);
    xml << kGameXml;
    // Flushing pushes the buffered text out before the check, and a failed open also shows up here
    // because the stream stays in its failed state.
    if (!xml.flush()) {
        std::fprintf(stderr, "demosplash: cannot write game.xml\n");
        return 1;
    }
    // One picture: the title is reached in about four seconds, or two with a click.
    return writePicture(root / "splash/splash.png", nightSky) ? 0 : 1;
}
