// The garden's hidden-object pictures: each object is a glyph shape drawn in its colour, lit from
// above, and its silhouette is the same shape filled black. The chest's gear and spring are cut into pieces;
// a piece's "picked" copy is the whole item's picture showing only that piece, so the pieces
// drawn over each other in the item's cell make the item whole. The chest, its wall and its lid
// are painted by tools/demoart.
#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Shape = std::function<bool(float, float)>;

constexpr float kPi = 3.14159265f;
constexpr Color kClear{0, 0, 0, 0};
constexpr Color kBlack{0, 0, 0, 1};

bool inBox(float x, float y, float left, float top, float right, float bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool inCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) <= r;
}

struct Glyph {
    const char* name;
    Color color;
    Shape shape;
};

const std::vector<Glyph>& shedGlyphs() {
    static const std::vector<Glyph> glyphs = {
        {"pot", {0.72f, 0.36f, 0.20f, 1},
         [](float x, float y) { return y > 0.3f && y < 0.9f && std::fabs(x - 0.5f) < 0.3f - (y - 0.3f) * 0.15f; }},
        {"can", {0.35f, 0.55f, 0.45f, 1},
         [](float x, float y) {
             return inBox(x, y, 0.3f, 0.35f, 0.7f, 0.85f) || (y > 0.3f && y < 0.55f && std::fabs(y - (0.75f - x)) < 0.05f);
         }},
        {"rake", {0.60f, 0.45f, 0.25f, 1},
         [](float x, float y) {
             return inBox(x, y, 0.47f, 0.1f, 0.53f, 0.75f) || inBox(x, y, 0.2f, 0.72f, 0.8f, 0.78f) ||
                    (y > 0.78f && y < 0.92f && x > 0.2f && x < 0.8f && std::fmod(x - 0.2f, 0.12f) < 0.04f);
         }},
        {"glove", {0.85f, 0.70f, 0.30f, 1},
         [](float x, float y) {
             return inBox(x, y, 0.3f, 0.45f, 0.7f, 0.9f) ||
                    (y > 0.15f && y < 0.45f && x > 0.3f && x < 0.7f && std::fmod(x - 0.3f, 0.1f) < 0.07f);
         }},
        {"bucket", {0.55f, 0.58f, 0.62f, 1},
         [](float x, float y) {
             return (y > 0.35f && y < 0.9f && std::fabs(x - 0.5f) < 0.25f + (0.9f - y) * 0.1f) ||
                    (y < 0.35f && std::fabs(std::hypot(x - 0.5f, y - 0.4f) - 0.28f) < 0.03f);
         }},
        {"seeds", {0.80f, 0.75f, 0.55f, 1},
         [](float x, float y) { return inBox(x, y, 0.25f, 0.2f, 0.75f, 0.9f) && !inCircle(x, y, 0.5f, 0.2f, 0.08f); }},
    };
    return glyphs;
}

// A gear: a ring of eight teeth round a hub with a hole.
bool gear(float x, float y) {
    const float r = std::hypot(x - 0.5f, y - 0.5f);
    const float a = std::atan2(y - 0.5f, x - 0.5f);
    const bool tooth = std::cos(a * 8) > 0.3f;
    return r > 0.1f && (r < 0.33f || (tooth && r < 0.45f));
}

// A coil spring: a zigzag of wire between two end bars.
bool spring(float x, float y) {
    if (inBox(x, y, 0.3f, 0.08f, 0.7f, 0.14f) || inBox(x, y, 0.3f, 0.86f, 0.7f, 0.92f))
        return true;
    if (y < 0.14f || y > 0.86f)
        return false;
    const float phase = std::fmod((y - 0.14f) / 0.12f, 2.0f);
    const float wire = 0.3f + (phase < 1 ? phase : 2 - phase) * 0.4f;
    return std::fabs(x - wire) < 0.05f;
}

// Piece n of count of a round item: a sector; of a tall one: a band.
Shape sector(const Shape& whole, int n, int count) {
    return [whole, n, count](float x, float y) {
        float a = std::atan2(y - 0.5f, x - 0.5f) + kPi;
        return whole(x, y) && int(a / (2 * kPi) * float(count)) == n - 1;
    };
}

Shape band(const Shape& whole, int n, int count) {
    return [whole, n, count](float x, float y) { return whole(x, y) && int(y * float(count)) == n - 1; };
}

std::function<Color(float, float)> paint(const Shape& shape, Color color) {
    return [shape, color](float x, float y) { return shape(x, y) ? color : kClear; };
}

// A point of a shape in its colour, lit from above: edges facing the top left catch the light and
// those facing the bottom right fall into shade.
Color litColor(const Shape& whole, Color color, float x, float y) {
    constexpr float kEdge = 0.025f;
    float light = 1.15f - 0.3f * y;
    if (!whole(x - kEdge, y - kEdge))
        light += 0.3f;
    else if (!whole(x + kEdge, y + kEdge))
        light -= 0.3f;
    return {std::min(1.0f, color.r * light), std::min(1.0f, color.g * light), std::min(1.0f, color.b * light), 1};
}

// A piece of a shape, lit as the whole shape is, so cut pieces drawn over each other show no seams.
std::function<Color(float, float)> lit(const Shape& whole, const Shape& piece, Color color) {
    return [whole, piece, color](float x, float y) { return piece(x, y) ? litColor(whole, color, x, y) : kClear; };
}

// A look-alike on the shed's shelves: a garden thing's shape, dimmed toward the wall.
struct Decoy {
    Shape shape;
    float left, top, size; // pixels
    Color color;
};

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Clutter standing on the two shelves and the floor, placed by a fixed sequence so the picture
// is the same on every run; none covers the spot of a listed object.
const std::vector<Decoy>& shedClutter() {
    static const std::vector<Decoy> decoys = [] {
        std::vector<Shape> shapes;
        for (const Glyph& glyph : shedGlyphs())
            shapes.push_back(glyph.shape);
        shapes.push_back(gear);
        shapes.push_back(spring);
        const Color tones[] = {{0.40f, 0.30f, 0.20f, 1}, {0.30f, 0.34f, 0.30f, 1}, {0.48f, 0.40f, 0.26f, 1},
                               {0.34f, 0.30f, 0.32f, 1}, {0.52f, 0.34f, 0.22f, 1}};
        const float spots[][2] = {{140, 310}, {440, 300}, {740, 300}, {290, 530}, {590, 520}, {890, 520}};
        const float shelves[] = {166, 362, 576};
        std::vector<Decoy> out;
        uint32_t seed = 78;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        for (int tries = 0; out.size() < 48 && tries < 4000; ++tries) {
            const float size = float(40 + next(5) * 12);
            const float cx = float(30 + next(964));
            const float bottom = shelves[next(3)] - float(next(3) * 14);
            const float cy = bottom - size * 0.4f;
            bool clear = cy - size / 2 > 20;
            for (const auto& spot : spots)
                clear = clear && std::hypot(cx - spot[0], cy - spot[1]) > 62;
            for (const Decoy& d : out)
                clear = clear && std::hypot(cx - (d.left + d.size / 2), cy - (d.top + d.size / 2)) > 30;
            if (clear)
                out.push_back({shapes[next(uint32_t(shapes.size()))], cx - size / 2, cy - size / 2, size, tones[next(5)]});
        }
        return out;
    }();
    return decoys;
}

Color shedWall(float x, float y) {
    const float px = x * 1024, py = y * 768;
    const int plank = int(x * 16);
    Color c = y > 0.75f ? Color{0.30f, 0.25f, 0.18f, 1} : Color{plank % 2 == 0 ? 0.46f : 0.42f, 0.33f, 0.22f, 1};
    if (y > 0.75f) {
        // The floor: darker where it meets the wall, lighter toward the front, boards running in.
        const float depth = (y - 0.75f) / 0.25f;
        const float board = std::fabs(std::fmod((x - 0.5f) / (0.3f + 0.7f * depth) * 12 + 100.5f, 1.0f) - 0.5f);
        c = mix(c, kBlack, 0.35f * (1 - depth) * (1 - depth) + (board > 0.47f ? 0.2f : 0));
    }
    if (y <= 0.75f) {
        // Grain running down each plank, a tone of its own, and a dark seam between planks.
        const float grain = std::sin(px * 0.9f + std::sin(py * 0.013f + float(plank)) * 6) * 0.5f + 0.5f;
        const float tone = 0.94f + 0.04f * float((plank * 7) % 5) + 0.05f * grain * grain;
        c = {c.r * tone, c.g * tone, c.b * tone, 1};
        const float seam = x * 16 - float(plank);
        if (seam < 0.03f)
            c = mix(c, kBlack, 0.45f);
        else if (seam < 0.06f)
            c = mix(c, {1, 0.9f, 0.7f, 1}, 0.08f);
    }
    for (const float shelf : {166.0f, 362.0f}) {
        if (py >= shelf && py < shelf + 3) // the shelf's lit front edge
            c = {0.50f, 0.38f, 0.24f, 1};
        else if (py >= shelf + 3 && py < shelf + 12)
            c = {0.34f - 0.01f * (py - shelf), 0.24f - 0.008f * (py - shelf), 0.14f, 1};
        else if (py >= shelf + 12 && py < shelf + 22)
            c = mix(c, kBlack, 0.35f);
    }
    // Each look-alike over a soft shadow down and to the right.
    for (const Decoy& d : shedClutter()) {
        const float u = (px - d.left) / d.size, v = (py - d.top) / d.size;
        const float su = u - 5 / d.size, sv = v - 5 / d.size;
        if (su >= 0 && su <= 1 && sv >= 0 && sv <= 1 && d.shape(su, sv))
            c = mix(c, kBlack, 0.3f);
        if (u >= 0 && u <= 1 && v >= 0 && v <= 1 && d.shape(u, v))
            c = litColor(d.shape, d.color, u, v);
    }
    // A lamp's warm light from the upper middle, and darker corners.
    const float light = std::max(0.0f, 1 - std::hypot(x - 0.5f, (y - 0.3f) * 0.75f) / 0.55f);
    c = mix(c, {0.95f, 0.80f, 0.55f, 1}, light * 0.18f);
    const float corner = std::max(0.0f, std::hypot(x - 0.5f, y - 0.5f) - 0.38f);
    return mix(c, kBlack, std::min(0.6f, corner * 1.6f));
}

} // namespace

bool drawGarden(const fs::path& game) {
    const fs::path garden = game / "data/chapter1/scenes/garden";
    const fs::path shed = garden / "ho_shed";
    bool ok = draw(shed / "shed.png", 1024, 768, shedWall);
    for (const Glyph& glyph : shedGlyphs()) {
        const std::string name = glyph.name;
        ok = ok && draw(shed / ("ho_" + name + ".png"), 96, 96, lit(glyph.shape, glyph.shape, glyph.color)) &&
             draw(shed / ("sil_" + name + ".png"), 96, 96, paint(glyph.shape, kBlack));
    }

    const fs::path box = garden / "iho_chest";
    const Color brass{0.80f, 0.62f, 0.25f, 1}, steel{0.62f, 0.65f, 0.70f, 1};
    ok = ok && draw(box / "sil_gear.png", 128, 128, lit(gear, gear, brass)) &&
         draw(box / "sil_spring.png", 128, 128, lit(spring, spring, steel));
    struct Cut {
        const char* name;
        Shape whole, shape;
        Color color;
        const fs::path folder;
    };
    const Cut cuts[] = {
        {"gear_01", gear, sector(gear, 1, 3), brass, box},
        {"gear_02", gear, sector(gear, 2, 3), brass, box},
        {"gear_03", gear, sector(gear, 3, 3), brass, box / "zz_lid"},
        {"spring_01", spring, band(spring, 1, 2), steel, box},
        {"spring_02", spring, band(spring, 2, 2), steel, box},
    };
    for (const Cut& cut : cuts) {
        const auto shade = lit(cut.whole, cut.shape, cut.color);
        ok = ok && draw(cut.folder / ("iho_" + std::string(cut.name) + ".png"), 64, 64, shade) &&
             draw(cut.folder / ("picked_" + std::string(cut.name) + ".png"), 128, 128, shade);
    }
    return ok;
}
