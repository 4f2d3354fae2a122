// demoart <recipe> [repository root]: draws the demo game's pictures from a recipe file of
// plain commands (see tools/demoart/demo.recipe): gradient and shape backdrops with soft light,
// shadows, grain and darker edges, plates, objects made from font glyphs with their "picked_" and
// black "sil_" twins, and pointer sheets.
// The same recipe always gives the same files.
#include "Platform/System/KUsage.h"
#include "Platform/Images/KImage.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KUtf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Channels run from 0 to 1. The defaults make a fresh pixel transparent black.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// "#rrggbb" or "#rrggbbaa".
bool parseColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    char* end = nullptr;
    // strtoul has to stop at the string's end: "#12g456" stops at the g and is refused.
    unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (!end || *end)
        return false;
    // Six digits mean an opaque colour: 0x336699 becomes 0x336699FF, so both forms unpack alike
    // below.
    if (text.size() == 7)
        value = value << 8 | 0xFF;
    out = {float((value >> 24) & 255) / 255.0f, float((value >> 16) & 255) / 255.0f,
           float((value >> 8) & 255) / 255.0f, float(value & 255) / 255.0f};
    return true;
}

// A picture in straight (not premultiplied) float RGBA.
struct Canvas {
    // pixels holds width * height entries, row by row from the top; the drawing code indexes it as
    // y * width + x.
    int width = 0, height = 0;
    std::vector<Color> pixels;

    Canvas() = default;
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}

    // Source-over with the colour's alpha scaled by coverage.
    void blend(int x, int y, Color c, float coverage) {
        // Clipping here lets the shape loops run past the canvas edges without checks of their
        // own.
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0)
            return;
        Color& d = pixels[size_t(y) * size_t(width) + size_t(x)];
        float a = c.a * std::min(coverage, 1.0f);
        float out = a + d.a * (1 - a);
        if (out <= 0)
            return;
        // Dividing by the resulting alpha keeps the colours straight: red at alpha 0.5 over an
        // empty pixel gives 0.5 / 0.5 = 1, still full red, with alpha 0.5. The case of a zero
        // result has already returned. d.a must be written last, because the three colour lines
        // read its old value.
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
    }

    bool write(const fs::path& file) const {
        std::vector<uint32_t> argb(pixels.size());
        // Clamps before scaling, so an out-of-range channel cannot spill into its neighbour's
        // bits, and rounds to nearest: 0.5 becomes 127.5, then 128.
        auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (size_t i = 0; i < pixels.size(); ++i) {
            const Color& c = pixels[i];
            argb[i] = byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }
        // A folder that cannot be made is not reported here; the write below then fails and gives
        // the result.
        std::error_code ignored;
        fs::create_directories(file.parent_path(), ignored);
        return KPngWriter::writeFile(file.string(), width, height, argb.data());
    }
};

// Coverage of a glyph: one float a pixel, rows top first.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> alpha;

    float at(int x, int y) const {
        // Reading outside the mask gives 0, so grown can look past the edges without tests.
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : alpha[size_t(y) * size_t(width) + size_t(x)];
    }
    // The mask grown by radius pixels (a disc), for outlines and silhouettes.
    Mask grown(int radius) const {
        // The result has the source's size, so a mask and its grown form can be stamped at the
        // same corner and line up.
        Mask out{width, height, std::vector<float>(alpha.size())};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float best = 0;
                // Takes the strongest coverage within the disc, which keeps the soft rim of the
                // glyph. For radius 2 the offset (1, 1) counts, as 2 <= 4, and (2, 1) does not, as
                // 5 > 4.
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                        if (dx * dx + dy * dy <= radius * radius)
                            best = std::max(best, at(x + dx, y + dy));
                out.alpha[size_t(y) * size_t(width) + size_t(x)] = best;
            }
        return out;
    }
};

// Runs a recipe line by line around one canvas. A canvas command opens it, drawing commands change
// it, and it is written when a command that starts another output arrives or the recipe ends. The
// chosen font stays in force across canvases. The object owns the FreeType library and face and
// releases them when it dies.
class Recipe {
public:
    explicit Recipe(fs::path root) : root_(std::move(root)) {}
    ~Recipe() {
        // The face goes first: FT_Done_FreeType releases the library's remaining faces too, so the
        // other order would use a dead one.
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }

    bool run(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            // Blank and comment lines count as well, so the number in a message matches the recipe
            // file.
            ++line_;
            std::istringstream words(line);
            std::string command;
            if (!(words >> command) || command[0] == '#')
                continue;
            if (!runCommand(command, words))
                return false;
        }
        // Nothing follows the last canvas to save it, so the end does. After a failed command the
        // open canvas is not written, while files finished earlier stay.
        return save();
    }

private:
    bool runCommand(const std::string& command, std::istringstream& in) {
        // A font may change in the middle of a canvas, so this command does not save. The four
        // after it start a new output and first write the open canvas; after glyph, sheet or
        // pointers, drawing needs a new canvas command.
        if (command == "font")
            return font(in);
        if (command == "canvas")
            return save() && canvas(in);
        if (command == "glyph")
            return save() && glyphObject(in);
        if (command == "sheet")
            return save() && sheet(in);
        if (command == "pointers")
            return save() && pointers(in);
        // The commands from here on change the open canvas. An unknown word met without a canvas
        // gets this message too.
        if (!open_)
            return fail(command + " needs a canvas first");
        if (command == "gradient")
            return gradient(in);
        if (command == "rect" || command == "frame" || command == "circle" || command == "text")
            return shape(command, in);
        if (command == "quad")
            return quad(in);
        if (command == "glow")
            return glow(in);
        if (command == "noise" || command == "vignette" || command == "brighten")
            return tone(command, in);
        if (command == "halo")
            return halo(in);
        if (command == "picture")
            return picture(in);
        if (command == "track")
            return track(in);
        return fail("unknown command " + command);
    }

    // Returns false so that a command can report and stop the run in one statement; save and the
    // writers also use it after ||.
    bool fail(const std::string& why) {
        std::fprintf(stderr, "demoart: line %d: %s\n", line_, why.c_str());
        return false;
    }

    bool font(std::istringstream& in) {
        // The font path is used as written, so a relative one starts at the current folder, unlike
        // pictures and outputs, which lie under root_.
        std::string file;
        in >> file;
        // The library is started by the first font command and kept; FreeType calls return nonzero
        // on failure.
        if (!library_ && FT_Init_FreeType(&library_))
            return fail("no FreeType");
        if (face_)
            FT_Done_Face(face_);
        // Cleared at once, so that a failed open cannot leave a released face for render or the
        // destructor.
        face_ = nullptr;
        if (FT_New_Face(library_, file.c_str(), 0, &face_))
            return fail("cannot open the font " + file);
        return true;
    }

    bool canvas(std::istringstream& in) {
        int w = 0, h = 0;
        // The limit bounds memory: 4096 x 4096 pixels of four floats take 256 MiB.
        if (!(in >> out_ >> w >> h) || w <= 0 || h <= 0 || w > 4096 || h > 4096)
            return fail("canvas needs a file, a width and a height");
        canvas_ = Canvas(w, h);
        open_ = true;
        return true;
    }

    bool save() {
        // With nothing open this succeeds, which lets the first canvas command through.
        if (!open_)
            return true;
        // Closed before writing, so the same canvas is not written a second time.
        open_ = false;
        return canvas_.write(root_ / out_) || fail("cannot write " + out_);
    }

    bool gradient(std::istringstream& in) {
        std::string top, bottom;
        Color a, b;
        if (!(in >> top >> bottom) || !parseColor(top, a) || !parseColor(bottom, b))
            return fail("gradient needs a top and a bottom colour");
        for (int y = 0; y < canvas_.height; ++y) {
            // Runs from 0 on the top row to 1 on the bottom one: of five rows, row 2 gets 2 / 4 =
            // 0.5. A single row takes the top colour instead of dividing by zero. The colour is
            // blended, so a translucent gradient tints what is already there.
            float t = canvas_.height > 1 ? float(y) / float(canvas_.height - 1) : 0;
            Color c{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
            for (int x = 0; x < canvas_.width; ++x)
                canvas_.blend(x, y, c, 1);
        }
        return true;
    }

    // rect X Y W H COLOUR; frame X Y W H THICKNESS COLOUR; circle X Y R COLOUR;
    // text X Y SIZE COLOUR WORDS (centred on X, baseline-free: Y is the middle).
    bool shape(const std::string& kind, std::istringstream& in) {
        // One branch can match the kind, so the arguments are read once; a bad argument falls
        // through to the message at the end.
        float x = 0, y = 0, w = 0, h = 0, t = 0;
        std::string colorText;
        Color c;
        if (kind == "rect" && (in >> x >> y >> w >> h >> colorText) && parseColor(colorText, c)) {
            fill(x, y, w, h, c);
            return true;
        }
        if (kind == "frame" && (in >> x >> y >> w >> h >> t >> colorText) && parseColor(colorText, c)) {
            // The side bars leave out the corners, which the top and bottom bars have covered, so
            // a translucent colour is not blended twice there. A 100 x 50 frame 4 thick gets sides
            // 42 high, starting 4 down.
            fill(x, y, w, t, c);
            fill(x, y + h - t, w, t, c);
            fill(x, y + t, t, h - 2 * t, c);
            fill(x + w - t, y + t, t, h - 2 * t, c);
            return true;
        }
        if (kind == "circle" && (in >> x >> y >> w >> colorText) && parseColor(colorText, c)) {
            // The box reaches a pixel beyond the radius to take in the soft rim.
            for (int py = int(y - w) - 1; py <= int(y + w) + 1; ++py)
                for (int px = int(x - w) - 1; px <= int(x + w) + 1; ++px) {
                    // Measured from the pixel's centre. The rim fades over one pixel: for radius
                    // 10, a distance of 9.5 gives coverage 1, 10 gives 0.5 and 10.5 gives 0.
                    float d = std::hypot(float(px) + 0.5f - x, float(py) + 0.5f - y);
                    canvas_.blend(px, py, c, std::clamp(w - d + 0.5f, 0.0f, 1.0f));
                }
            return true;
        }
        if (kind == "text" && (in >> x >> y >> h >> colorText) && parseColor(colorText, c)) {
            std::string words;
            // The rest of the line is the text, inner spaces included; the blanks after the colour
            // are cut off. Empty text renders as one blank pixel and draws nothing.
            std::getline(in, words);
            words.erase(0, words.find_first_not_of(' '));
            Mask mask;
            if (!render(codePoints(words), int(h), mask))
                return false;
            // The mask is trimmed to its ink, so the visible letters are centred, not the font's
            // line box. Words with and without descenders therefore get different baselines.
            stamp(canvas_, mask, int(std::lround(x)) - mask.width / 2, int(std::lround(y)) - mask.height / 2, c);
            return true;
        }
        return fail(kind + ": wrong arguments");
    }

    // quad X1 Y1 ... X4 Y4 TOP BOTTOM: a convex four-sided shape (a floor or wall in
    // perspective), shaded from its highest to its lowest point.
    bool quad(std::istringstream& in) {
        // Corners as x, y pairs in order round the shape, so the odd entries are the heights.
        float p[8];
        std::string topText, bottomText;
        Color top, bottom;
        for (float& v : p)
            if (!(in >> v))
                return fail("quad needs four corners, a top and a bottom colour");
        if (!(in >> topText >> bottomText) || !parseColor(topText, top) || !parseColor(bottomText, bottom))
            return fail("quad needs four corners, a top and a bottom colour");
        const float y0 = std::min({p[1], p[3], p[5], p[7]}), y1 = std::max({p[1], p[3], p[5], p[7]});
        for (int py = std::max(0, int(std::floor(y0))); py < std::min(canvas_.height, int(std::ceil(y1))); ++py) {
            const float y = float(py) + 0.5f;
            // Where the row crosses the edges: a convex shape gives one span.
            float left = 1e9f, right = -1e9f;
            // A row that no edge crosses keeps left at 1e9 and right at -1e9, and the pixel loop
            // below does not run.
            for (int e = 0; e < 4; ++e) {
                const float ax = p[2 * e], ay = p[2 * e + 1], bx = p[(2 * e + 2) % 8], by = p[(2 * e + 3) % 8];
                // An edge counts when its ends lie on different sides of the row. This skips level
                // edges, which would divide by zero below, and counts a corner shared by two edges
                // consistently.
                if ((y < ay) == (y < by))
                    continue;
                // Linear along the edge: from (0, 10) to (40, 20), the row at y = 15 crosses at x
                // = 20.
                const float x = ax + (bx - ax) * (y - ay) / (by - ay);
                left = std::min(left, x), right = std::max(right, x);
            }
            const float t = y1 > y0 ? (y - y0) / (y1 - y0) : 0;
            const Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                          top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
            for (int px = int(std::floor(left)); px <= int(std::ceil(right)); ++px) {
                // Soft edges: the part of the pixel inside the span.
                const float cover = std::clamp(std::min(float(px) + 1 - left, right - float(px)), 0.0f, 1.0f);
                // With left at 10.25 and the right side far off, pixel 10 gets 11 - 10.25 = 0.75
                // of the colour.
                canvas_.blend(px, py, c, cover);
            }
        }
        return true;
    }

    // glow X Y RX RY COLOUR: a soft ellipse that fades to nothing at its rim (a light, or a
    // shadow in a dark colour).
    bool glow(std::istringstream& in) {
        float x = 0, y = 0, rx = 0, ry = 0;
        std::string colorText;
        Color c;
        if (!(in >> x >> y >> rx >> ry >> colorText) || rx <= 0 || ry <= 0 || !parseColor(colorText, c))
            return fail("glow needs a centre, two radii and a colour");
        for (int py = int(y - ry) - 1; py <= int(y + ry) + 1; ++py)
            for (int px = int(x - rx) - 1; px <= int(x + rx) + 1; ++px) {
                // Dividing by the radii turns the ellipse into a unit circle, so the rim lies at
                // distance 1 in both directions.
                const float dx = (float(px) + 0.5f - x) / rx, dy = (float(py) + 0.5f - y) / ry;
                const float d = std::sqrt(dx * dx + dy * dy);
                // The falloff is 1 at the centre, 0.5 halfway (0.25 * 2) and 0 at the rim, and it
                // is level at both ends, so neither a peak nor an edge shows.
                if (d < 1)
                    canvas_.blend(px, py, c, (1 - d) * (1 - d) * (1 + 2 * d));
            }
        return true;
    }

    // track RADIUS COLOUR X1 Y1 X2 Y2 ...: a band of that radius along the Catmull-Rom curve
    // through the points, the first and last taken twice, as the ball chain lays its path (so a
    // groove drawn with the chain's control points lies under its balls).
    bool track(std::istringstream& in) {
        float radius = 0;
        std::string colorText;
        Color c;
        if (!(in >> radius >> colorText) || radius <= 0 || !parseColor(colorText, c))
            return fail("track needs a radius, a colour and points");
        std::vector<std::pair<float, float>> points;
        float x = 0, y = 0;
        // Reading ends at the first thing that is not a full pair of numbers.
        while (in >> x >> y)
            points.emplace_back(x, y);
        if (points.size() < 2)
            return fail("track needs at least two points");
        // A curve piece needs a neighbour on both sides, so the doubled ends give the first and
        // last pieces theirs. Four points become six and make three pieces, one for each gap.
        points.insert(points.begin(), points.front());
        points.push_back(points.back());
        // The most any stamp covers each pixel: overlapping stamps do not darken the band.
        std::vector<float> cover(size_t(canvas_.width) * size_t(canvas_.height), 0);
        for (size_t s = 0; s + 3 < points.size(); ++s) {
            const auto* p = &points[s];
            // The band is made of 401 round stamps a piece. On a piece 400 pixels long they lie
            // about a pixel apart; longer pieces space them wider.
            for (int i = 0; i <= 400; ++i) {
                const float b = float(i) / 400, b2 = b * b, b3 = b2 * b;
                // The weights sum to 2, which the factor 0.5 below takes back. At b = 0 they are
                // 0, 2, 0, 0 and at b = 1 they are 0, 0, 2, 0, so the curve passes through p[1]
                // and p[2] and neighbouring pieces meet.
                const float w0 = -b3 + 2 * b2 - b, w1 = 3 * b3 - 5 * b2 + 2, w2 = -3 * b3 + 4 * b2 + b, w3 = b3 - b2;
                const float cx = 0.5f * (p[0].first * w0 + p[1].first * w1 + p[2].first * w2 + p[3].first * w3);
                const float cy = 0.5f * (p[0].second * w0 + p[1].second * w1 + p[2].second * w2 + p[3].second * w3);
                // Clipped here because cover is indexed directly, without the bounds test that
                // blend has.
                for (int py = std::max(0, int(cy - radius) - 1); py <= std::min(canvas_.height - 1, int(cy + radius) + 1); ++py)
                    for (int px = std::max(0, int(cx - radius) - 1); px <= std::min(canvas_.width - 1, int(cx + radius) + 1); ++px) {
                        const float d = std::hypot(float(px) + 0.5f - cx, float(py) + 0.5f - cy);
                        float& here = cover[size_t(py) * size_t(canvas_.width) + size_t(px)];
                        here = std::max(here, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
                    }
            }
        }
        // The colour goes on once a pixel, after the strongest coverage is known, so a translucent
        // groove has an even tone.
        for (int py = 0; py < canvas_.height; ++py)
            for (int px = 0; px < canvas_.width; ++px)
                if (const float k = cover[size_t(py) * size_t(canvas_.width) + size_t(px)]; k > 0)
                    canvas_.blend(px, py, c, k);
        return true;
    }

    // A number in [0, 1) for a lattice point: the same everywhere for the same seed.
    static float hashNoise(int x, int y, uint32_t seed) {
        // Unsigned arithmetic wraps in a defined way, which keeps the pattern the same on
        // different machines.
        uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        // The low 16 bits over 65536 give at most 65535 / 65536, so 1 is not reached.
        return float((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
    }

    // Value noise over a lattice of cell pixels, smoothly joined.
    static float smoothNoise(float x, float y, float cell, uint32_t seed) {
        const float gx = x / cell, gy = y / cell;
        const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
        float fx = gx - float(ix), fy = gy - float(iy);
        // Eases the position within the cell so that slopes vanish at the lattice points and no
        // creases show: 0.25 becomes 0.0625 * 2.5 = 0.15625.
        fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
        const float a = hashNoise(ix, iy, seed), b = hashNoise(ix + 1, iy, seed);
        const float c = hashNoise(ix, iy + 1, seed), d = hashNoise(ix + 1, iy + 1, seed);
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }

    // noise AMOUNT SEED: grain and blotches, a painted surface; vignette STRENGTH: darker
    // towards the edges; brighten FACTOR: every colour times FACTOR.
    bool tone(const std::string& kind, std::istringstream& in) {
        float amount = 0;
        uint32_t seed = 0;
        if (!(in >> amount) || (kind == "noise" && !(in >> seed)))
            return fail(kind + ": wrong arguments");
        const float cx = float(canvas_.width) / 2, cy = float(canvas_.height) / 2;
        for (int y = 0; y < canvas_.height; ++y)
            for (int x = 0; x < canvas_.width; ++x) {
                // brighten uses the amount as it is; the other two kinds replace it below.
                float factor = amount;
                if (kind == "noise") {
                    // Broad blotches, finer ones and single-pixel grain. The weights sum to 1, so
                    // n stays between 0 and 1, and the shifted seeds keep the three layers from
                    // repeating one pattern.
                    const float n = 0.5f * smoothNoise(float(x), float(y), 48, seed) +
                                    0.3f * smoothNoise(float(x), float(y), 9, seed + 1) + 0.2f * hashNoise(x, y, seed + 2);
                    // Centres the change on 1: with amount 0.2, n = 0.75 gives 1.1 and n = 0.25
                    // gives 0.9.
                    factor = 1 + amount * (n - 0.5f) * 2;
                } else if (kind == "vignette") {
                    const float dx = (float(x) - cx) / cx, dy = (float(y) - cy) / cy;
                    // 0 at the centre and 1 in the corners; min takes off the small excess that
                    // comes from the rounded 1.414.
                    const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 1.414f);
                    // With strength 0.5 the corners are halved, and at r = 0.5 the factor is 1 -
                    // 0.5 * 0.5 = 0.75.
                    factor = 1 - amount * r * r * (3 - 2 * r);
                }
                Color& p = canvas_.pixels[size_t(y) * size_t(canvas_.width) + size_t(x)];
                // One factor for the three channels keeps the hue until a channel reaches 1. Alpha
                // is left alone, so the shape does not change.
                p.r = std::clamp(p.r * factor, 0.0f, 1.0f);
                p.g = std::clamp(p.g * factor, 0.0f, 1.0f);
                p.b = std::clamp(p.b * factor, 0.0f, 1.0f);
            }
        return true;
    }

    // halo RADIUS COLOUR: a soft rim of COLOUR around what the canvas holds, under it (the
    // highlight twin of a clickable thing).
    bool halo(std::istringstream& in) {
        int radius = 0;
        std::string colorText;
        Color c;
        // The search visits (2 * radius + 1) squared neighbours a pixel, 16641 at radius 64, so
        // the limit also bounds the running time.
        if (!(in >> radius >> colorText) || radius < 1 || radius > 64 || !parseColor(colorText, c))
            return fail("halo needs a radius and a colour");
        // Drawn into a second canvas: writing in place would let rim pixels already made spread
        // the halo further.
        Canvas out(canvas_.width, canvas_.height);
        for (int y = 0; y < canvas_.height; ++y)
            for (int x = 0; x < canvas_.width; ++x) {
                float best = 0;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= canvas_.width || sy >= canvas_.height)
                            continue;
                        // The rim weakens evenly with distance: an opaque pixel 4 away at radius 8
                        // gives 0.5. The strongest neighbour wins, so the sum of many cannot make
                        // it harder.
                        const float d = std::sqrt(float(dx * dx + dy * dy)) / float(radius);
                        if (d <= 1)
                            best = std::max(best, canvas_.pixels[size_t(sy) * size_t(canvas_.width) + size_t(sx)].a * (1 - d));
                    }
                out.blend(x, y, c, best);
                // The old picture goes over the rim. Its alpha is passed as the coverage with a
                // colour alpha of 1, so it is not applied twice.
                const Color& own = canvas_.pixels[size_t(y) * size_t(canvas_.width) + size_t(x)];
                out.blend(x, y, {own.r, own.g, own.b, 1}, own.a);
            }
        canvas_ = std::move(out);
        return true;
    }

    // picture FILE X Y W H: a PNG (a replay's reference picture, say) shrunk or stretched into
    // the box, each pixel the mean of the file's pixels it covers.
    bool picture(std::istringstream& in) {
        std::string file;
        int x = 0, y = 0, w = 0, h = 0;
        if (!(in >> file >> x >> y >> w >> h) || w <= 0 || h <= 0)
            return fail("picture needs a file and a box");
        // A file that cannot be opened yields no bytes, which the test below reports together with
        // pictures that do not decode.
        std::ifstream stream(root_ / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        KImage image;
        if (bytes.empty() || !decodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), file, image))
            return fail("cannot read the picture " + file);
        for (int py = 0; py < h; ++py) {
            // Shrinking 1000 rows to 100, row 3 averages rows 30 to 39. Stretching 10 rows to 100,
            // row 15 would start and end at 1, so max widens it to one row and the mean has
            // something to divide by.
            const int top = py * image.height / h, bottom = std::max(top + 1, (py + 1) * image.height / h);
            for (int px = 0; px < w; ++px) {
                const int left = px * image.width / w, right = std::max(left + 1, (px + 1) * image.width / w);
                float sum[4] = {};
                for (int sy = top; sy < bottom; ++sy)
                    for (int sx = left; sx < right; ++sx) {
                        const uint32_t argb = image.pixels[size_t(sy) * size_t(image.width) + size_t(sx)];
                        // Channel 0 is alpha, then red, green and blue, from the top byte down.
                        for (int channel = 0; channel < 4; ++channel)
                            sum[channel] += float((argb >> (24 - 8 * channel)) & 255) / 255.0f;
                    }
                const float n = float((bottom - top) * (right - left));
                // The mean alpha serves as the coverage, so transparent parts of the file let the
                // canvas show through.
                canvas_.blend(x + px, y + py, {sum[1] / n, sum[2] / n, sum[3] / n, 1}, sum[0] / n);
            }
        }
        return true;
    }

    void fill(float x, float y, float w, float h, Color c) {
        // Both edges are rounded down, so boxes that share an edge neither overlap nor leave a
        // gap: one ending at 10.5 stops after pixel 9 and the next starts at 10. A box without
        // width or height draws nothing.
        for (int py = int(std::floor(y)); py < int(std::floor(y + h)); ++py)
            for (int px = int(std::floor(x)); px < int(std::floor(x + w)); ++px)
                canvas_.blend(px, py, c, 1);
    }

    static void stamp(Canvas& canvas, const Mask& mask, int left, int top, Color c) {
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                canvas.blend(left + x, top + y, c, mask.at(x, y));
    }

    static std::vector<char32_t> codePoints(const std::string& text) {
        std::vector<char32_t> codes;
        // The loop has no step of its own: decodeUtf8At moves the position past the character it
        // reads.
        for (size_t at = 0; at < text.size();)
            codes.push_back(decodeUtf8At(text, at));
        return codes;
    }

    // The glyphs side by side at a pixel size, trimmed to their ink.
    bool render(const std::vector<char32_t>& codes, int size, Mask& out) {
        // Works in two passes: the first adds up the advances to size the line, the second draws
        // the glyphs into it. Their spacing, two pixels after a glyph, must stay the same or the
        // end of the line would be cut off.
        if (!face_)
            return fail("no font chosen");
        // A width of 0 tells FreeType to use the height for both.
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size)))
            return fail("bad size");
        const int ascent = int(face_->size->metrics.ascender >> 6);
        // FreeType gives these metrics in 64ths of a pixel, and the descender is negative, so
        // subtracting adds it: 1280 and -320 make 25 pixels, plus one spare row above and below.
        const int height = int((face_->size->metrics.ascender - face_->size->metrics.descender) >> 6) + 2;
        int width = 2;
        for (char32_t code : codes)
            if (!FT_Load_Char(face_, code, FT_LOAD_DEFAULT))
                width += int(face_->glyph->advance.x >> 6) + 2;
        Mask line{width, height, std::vector<float>(size_t(width) * size_t(height))};
        int pen = 1;
        for (char32_t code : codes) {
            // Index 0 is the font's placeholder, which would load without error and draw a box
            // into the picture, so a missing character stops the recipe instead.
            if (FT_Get_Char_Index(face_, code) == 0)
                return fail("the font has no glyph " + std::to_string(uint32_t(code)));
            if (FT_Load_Char(face_, code, FT_LOAD_RENDER))
                continue;
            const FT_GlyphSlot g = face_->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    // bitmap_top counts upwards from the baseline and rows run downwards: with an
                    // ascent of 20 and a top of 14, the first row lands at 7.
                    int x = pen + g->bitmap_left + int(col), y = 1 + ascent - g->bitmap_top + int(row);
                    // Ink can reach beyond its advance or the font's stated height, and what falls
                    // outside the line is left out.
                    if (x >= 0 && y >= 0 && x < width && y < height)
                        line.alpha[size_t(y) * size_t(width) + size_t(x)] =
                            float(g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col]) / 255.0f;
                }
            pen += int(g->advance.x >> 6) + 2;
        }
        out = trimmed(line);
        return true;
    }

    static Mask trimmed(const Mask& m) {
        // The bounds start inside out, so x1 still at -1 afterwards means that no pixel had ink.
        int x0 = m.width, y0 = m.height, x1 = -1, y1 = -1;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (m.at(x, y) > 0)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        // A blank glyph becomes one empty pixel, so callers can divide by the size and centre it
        // without a special case.
        if (x1 < 0)
            return Mask{1, 1, {0.0f}};
        Mask out{x1 - x0 + 1, y1 - y0 + 1, {}};
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                out.alpha.push_back(m.at(x, y));
        return out;
    }

    // Gives 0 for text that does not start with "U+"; the commands take 0 as an error, so U+0000
    // is refused as well.
    static uint32_t codePoint(const std::string& text) {
        return text.rfind("U+", 0) == 0 ? uint32_t(std::strtoul(text.c_str() + 2, nullptr, 16)) : 0;
    }

    // A glyph in a size x size square, its ink fitted to the square less a margin, filled with
    // a top-lit colour and a dark outline.
    bool drawGlyph(uint32_t code, int size, Color color, Canvas& into, int left, int top, bool picked) {
        // For size 96 the margin is 8, which leaves 80 pixels for the ink.
        const int margin = std::max(2, size / 12);
        Mask ink;
        if (!render({code}, size, ink))
            return false;
        // Scale the glyph so that its larger side fills the square less the margins.
        int fit = size - 2 * margin;
        // The first render measured the ink at the nominal size, and this scales it: at size 96,
        // ink 60 pixels on its larger side gives 96 * 80 / 60 = 128. The second render draws at
        // that size, which is sharper than enlarging the mask.
        int pixelSize = std::max(4, int(std::floor(float(size) * float(fit) / float(std::max(ink.width, ink.height)))));
        if (!render({code}, pixelSize, ink))
            return false;
        const int outline = std::max(1, size / 32);
        Mask edge = ink.grown(outline);
        // Centres the ink itself, whatever side bearings the font gives the glyph.
        int x = left + (size - ink.width) / 2, y = top + (size - ink.height) / 2;
        Color dark{color.r * 0.3f, color.g * 0.3f, color.b * 0.3f, 1};
        if (picked)
            dark = {1, 0.95f, 0.6f, 1};
        // The grown shape goes down first and the glyph over it, so the dark colour stays visible
        // just around the ink.
        stamp(into, edge, x, y, dark);
        for (int py = 0; py < ink.height; ++py) {
            // Runs from 1.15 on the top row to 0.8 on the bottom one, or from 1.4 to 1.05 when
            // picked. max keeps an ink one row high from dividing by zero.
            float light = 1.15f - 0.35f * float(py) / float(std::max(1, ink.height - 1));
            if (picked)
                light += 0.25f;
            Color shaded{std::min(1.0f, color.r * light), std::min(1.0f, color.g * light), std::min(1.0f, color.b * light),
                         color.a};
            for (int px = 0; px < ink.width; ++px)
                into.blend(x + px, y + py, shaded, ink.at(px, py));
        }
        return true;
    }

    // glyph OUT SIZE U+XXXX COLOUR: OUT, "picked_" OUT (lit) and "sil_" OUT (black shape).
    bool glyphObject(std::istringstream& in) {
        std::string out, codeText, colorText;
        int size = 0;
        Color color;
        if (!(in >> out >> size >> codeText >> colorText) || size < 8 || size > 1024 || !codePoint(codeText) ||
            !parseColor(colorText, color))
            return fail("glyph needs a file, a size, a code point U+XXXX and a colour");
        const uint32_t code = codePoint(codeText);
        fs::path path(out);
        // The two drawings differ in colour alone: size, place and outline do not depend on
        // picked, so the twins overlay exactly.
        Canvas plain(size, size), picked(size, size);
        if (!drawGlyph(code, size, color, plain, 0, 0, false) || !drawGlyph(code, size, color, picked, 0, 0, true))
            return false;
        Canvas silhouette(size, size);
        // Takes the finished alpha, outline included, so the black shape matches the plain
        // picture's rim.
        for (size_t i = 0; i < plain.pixels.size(); ++i)
            silhouette.pixels[i] = {0, 0, 0, plain.pixels[i].a};
        // The prefix goes on the file name, not the path: "items/key.png" gives
        // "items/picked_key.png" in the same folder. These files are written at once and leave
        // canvas_ untouched.
        for (const auto& [name, canvas] : {std::pair{path.filename().string(), &plain},
                                           std::pair{"picked_" + path.filename().string(), &picked},
                                           std::pair{"sil_" + path.filename().string(), &silhouette}})
            if (!canvas->write(root_ / path.parent_path() / name))
                return fail("cannot write " + name);
        return true;
    }

    // sheet OUT CELL COLOUR U+XXXX...: one cell a glyph, left to right (a pointer sheet).
    bool sheet(std::istringstream& in) {
        std::string out, colorText, codeText;
        int cell = 0;
        Color color;
        if (!(in >> out >> cell >> colorText) || cell < 8 || cell > 512 || !parseColor(colorText, color))
            return fail("sheet needs a file, a cell size and a colour");
        std::vector<uint32_t> codes;
        while (in >> codeText) {
            if (!codePoint(codeText))
                return fail("sheet: " + codeText + " is not U+XXXX");
            codes.push_back(codePoint(codeText));
        }
        if (codes.empty())
            return fail("sheet needs glyphs");
        Canvas strip(cell * int(codes.size()), cell);
        // Glyph i gets the square that starts at i * cell: with cells of 32, the third starts at x
        // = 64.
        for (size_t i = 0; i < codes.size(); ++i)
            if (!drawGlyph(codes[i], cell, color, strip, int(i) * cell, 0, false))
                return false;
        return strip.write(root_ / out) || fail("cannot write " + out);
    }

    // pointers OUT CELL U+XXXX/SPOT/COLOUR...: the sixteen pointer shapes, four a row ("-" an
    // empty one). The
    // engine centres a cell on the pointer, so each glyph fills a half-cell square placed with
    // its hot spot (nw, n, ne, e, se, s, sw, w or c) on the cell's centre.
    bool pointers(std::istringstream& in) {
        std::string out, entry;
        int cell = 0;
        if (!(in >> out >> cell) || cell < 16 || cell > 256)
            return fail("pointers needs a file and a cell size");
        // Four by four cells, transparent from the start, so skipping a "-" leaves its cell empty.
        Canvas strip(cell * 4, cell * 4);
        int index = 0;
        while (in >> entry) {
            // A seventeenth entry, even a "-", falls through to the failure below.
            if (entry == "-" && index < 16) {
                ++index;
                continue;
            }
            // First and last slash: in "U+2196/nw/#ffffff" they are at 6 and 9. With a single
            // slash both searches find the same one, which is refused.
            const size_t a = entry.find('/'), b = entry.rfind('/');
            Color color;
            if (index >= 16 || a == std::string::npos || a == b || !codePoint(entry.substr(0, a)) ||
                !parseColor(entry.substr(b + 1), color))
                return fail("pointers: " + entry + " is not U+XXXX/SPOT/#colour (sixteen at most)");
            const std::string spot = entry.substr(a + 1, b - a - 1);
            // Cells fill row by row: with cells of 32, index 6 is column 2 of row 1, and its
            // centre is (80, 48).
            const int half = cell / 2, centreX = (index % 4) * cell + half, centreY = (index / 4) * cell + half;
            // Where the spot lies in the glyph's square, in halves of its side.
            const int sx = spot.find('w') != std::string::npos ? 0 : spot.find('e') != std::string::npos ? 2 : 1;
            // A letter that is not there leaves its axis in the middle, so "n" means the top
            // edge's midpoint and "c" the centre on both axes.
            const int sy = spot.find('n') != std::string::npos ? 0 : spot.find('s') != std::string::npos ? 2 : 1;
            if (spot != "c" && spot.find_first_not_of("nesw") != std::string::npos)
                return fail("pointers: unknown hot spot " + spot);
            // Moves the square back by the spot's offset. With half = 16, a west spot starts it on
            // the centre, a middle one 8 before and an east one 16 before, so the hot spot falls
            // on the centre.
            if (!drawGlyph(codePoint(entry.substr(0, a)), half, color, strip, centreX - sx * half / 2,
                           centreY - sy * half / 2, false))
                return false;
            ++index;
        }
        // An incomplete sheet is refused before anything is written, since a shape's place in the
        // grid comes from its index.
        if (index != 16)
            return fail("pointers needs sixteen shapes");
        return strip.write(root_ / out) || fail("cannot write " + out);
    }

    // Base for the output files and for the pictures read back in.
    fs::path root_;
    int line_ = 0;
    FT_Library library_ = nullptr;
    // Null until a font command succeeds; render tests it before use.
    FT_Face face_ = nullptr;
    Canvas canvas_;
    std::string out_;
    // True while canvas_ holds a drawing that has not been written to out_.
    bool open_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: demoart <recipe> [repository root]"};
    if (usage.asked(argc, argv))
        return 0;
    if (argc < 2 || argc > 3)
        return usage.fail();
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "demoart: cannot read %s\n", argv[1]);
        // An unreadable recipe exits with 2; a recipe that fails while running exits with 1.
        return 2;
    }
    Recipe recipe(argc == 3 ? fs::path(argv[2]) : fs::current_path());
    return recipe.run(in) ? 0 : 1;
}
