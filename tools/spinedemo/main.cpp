// Draws the demo skeleton's pictures, packs them into one page and writes the page image
// and its atlas: spinedemo <output folder>  ->  flower.png, flower.atlas
#include "Platform/Images/KPngWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};
static_assert(sizeof(Rgba) == 4, "pages are handed to the PNG writer as bytes");

struct Picture {
    std::string name;
    int width, height;
    std::vector<Rgba> pixels;
    Picture(std::string n, int w, int h) : name(std::move(n)), width(w), height(h), pixels(size_t(w) * size_t(h), Rgba{0, 0, 0, 0}) {}
    void paint(const std::function<bool(float, float)>& inside, Rgba colour) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (inside(float(x) + 0.5f, float(y) + 0.5f))
                    pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    }
};

Picture stem() {
    Picture p("stem", 16, 96);
    p.paint([](float x, float) { return x > 3 && x < 13; }, {46, 139, 60, 255});
    p.paint([](float x, float) { return x > 6 && x < 8; }, {90, 190, 100, 255});
    return p;
}

Picture head() {
    Picture p("head", 64, 64);
    for (int i = 0; i < 8; ++i) {
        float angle = float(i) * 3.14159265f / 4;
        float px = 32 + std::cos(angle) * 20, py = 32 + std::sin(angle) * 20;
        p.paint([=](float x, float y) { return (x - px) * (x - px) + (y - py) * (y - py) < 110; }, {240, 120, 160, 255});
    }
    p.paint([](float x, float y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 150; }, {250, 210, 60, 255});
    return p;
}

// The leaf is drawn inside a 52 x 28 picture with a 2-pixel empty border that the packer trims.
Picture leaf() {
    Picture p("leaf", 48, 24);
    p.paint([](float x, float y) {
        float dx = (x - 24) / 24, dy = (y - 12) / 12;
        return dx * dx + dy * dy < 1;
    }, {70, 170, 70, 255});
    p.paint([](float x, float y) { return std::fabs(y - 12) < 1 && x > 4 && x < 44; }, {40, 110, 40, 255});
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: spinedemo <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int pageWidth = 256, pageHeight = 128;
    std::vector<Rgba> page(size_t(pageWidth) * size_t(pageHeight), Rgba{0, 0, 0, 0});
    auto put = [&](int x, int y, Rgba c) { page[size_t(y) * size_t(pageWidth) + size_t(x)] = c; };

    // The stem lies on its side: turned a quarter counter-clockwise, so its top points left.
    Picture s = stem();
    const int stemX = 2, stemY = 2;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            put(stemX + y, stemY + (s.width - 1 - x), s.pixels[size_t(y) * size_t(s.width) + size_t(x)]);

    Picture h = head();
    const int headX = 2, headY = 22;
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            put(headX + x, headY + y, h.pixels[size_t(y) * size_t(h.width) + size_t(x)]);

    Picture l = leaf();
    const int leafX = 70, leafY = 22;
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x)
            put(leafX + x, leafY + y, l.pixels[size_t(y) * size_t(l.width) + size_t(x)]);

    std::string png = folder + "/flower.png";
    if (!KPngWriter::writeFile(png, pageWidth, pageHeight, reinterpret_cast<const uint8_t*>(page.data()))) {
        std::fprintf(stderr, "spinedemo: cannot write %s\n", png.c_str());
        return 1;
    }
    std::ofstream atlas(folder + "/flower.atlas");
    atlas << "flower.png\n"
          << "size: " << pageWidth << "," << pageHeight << "\n"
          << "filter: Linear,Linear\n"
          << "stem\n  bounds: " << stemX << "," << stemY << "," << s.width << "," << s.height << "\n  rotate: 90\n"
          << "head\n  bounds: " << headX << "," << headY << "," << h.width << "," << h.height << "\n"
          << "leaf\n  bounds: " << leafX << "," << leafY << "," << l.width << "," << l.height << "\n"
          << "  offsets: 2,2,52,28\n";
    if (!atlas) {
        std::fprintf(stderr, "spinedemo: cannot write the atlas\n");
        return 1;
    }
    return 0;
}
