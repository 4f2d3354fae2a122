// fontgen: renders a TrueType font into bitmap pages and writes its %ktext description.
//
//   fontgen --font DejaVuSans.ttf --size 24 --out data/texts/font_1 [--ext png]
//           [--chars "text"] [--chars-file file.txt] [--page 512] [--padding 2]
//
// Writes <out>.ktext and <out>_0.<ext>, <out>_1.<ext>, ... Glyphs are white with the coverage in
// alpha, so the text face can colour them. Printable ASCII is always included.

#include "Platform/System/KUsage.h"
#include "Platform/System/KUtf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a set of characters into packed glyph images plus a text table that locates them. The
// options and the character set come first; FreeType then renders each glyph into its own buffer,
// the packer gives it a page and a rectangle, and only after that is anything written. A glyph
// that is too big or a page limit that is reached therefore ends the run with no output files. The
// table and the pages share the same numbering, so the order of the pages vector must not change
// after packing.
struct Options {
    std::string font;
    std::string out;
    std::string ext = "png";
    std::string chars;
    int size = 24;
    int page = 512;
    int padding = 2;
};

// Rendering fills the code point, size, offsets, advance and coverage; packing later fills the
// page and the rectangle, whose right and bottom are inclusive.
struct Glyph {
    uint32_t codePoint = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int advance = 0, page = 0, xOffset = 0, yOffset = 0;
    int width = 0, height = 0;
    // One byte per pixel, width * height in all, row after row with no gaps.
    std::vector<unsigned char> coverage;
};

// Malformed bytes decode to U+FFFD, which is left out like the byte order mark.
void addCodePoints(const std::string& text, std::set<uint32_t>& out) {
    // The loop has no step of its own and relies on decodeUtf8At to move pos forward.
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = decodeUtf8At(text, pos);
        // Dropping values below 32 keeps line breaks in a character file from becoming glyphs. The
        // set removes duplicates and keeps the rest sorted.
        if (cp >= 32 && cp != 0xFEFF && cp != 0xFFFD)
            out.insert(static_cast<uint32_t>(cp));
    }
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Options come strictly in pairs, so a flag left without a value is rejected.
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
        if (arg == "--font")
            o.font = value;
        else if (arg == "--out")
            o.out = value;
        else if (arg == "--ext")
            o.ext = value;
        else if (arg == "--size")
            o.size = std::atoi(value.c_str());
        else if (arg == "--page")
            o.page = std::atoi(value.c_str());
        else if (arg == "--padding")
            o.padding = std::atoi(value.c_str());
        else if (arg == "--chars")
            o.chars += value;
        else if (arg == "--chars-file") {
            std::ifstream in(value, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "fontgen: cannot read %s\n", value.c_str());
                return false;
            }
            std::ostringstream s;
            s << in.rdbuf();
            // Appending lets --chars and --chars-file be combined and repeated, while the other
            // options keep their last value.
            o.chars += s.str();
        } else
            return false;
    }
    // atoi yields 0 for text that is not a number, so such a --size or --page fails these range
    // checks.
    return !o.font.empty() && !o.out.empty() && o.size > 0 && o.size < 1000 && o.page >= 64 && o.page <= 8192 &&
           o.padding >= 0 && o.padding < 64;
}

// size is the side of the square page, and alpha must not hold more than size * size bytes. Each
// pixel is white even where alpha is 0, so smoothing between pixels at a glyph's edge brings in no
// dark fringe.
bool writePage(const std::string& path, const std::string& ext, int size, const std::vector<unsigned char>& alpha) {
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4 + 0] = 255;
        rgba[i * 4 + 1] = 255;
        rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    if (ext == "tga")
        return stbi_write_tga(path.c_str(), size, size, 4, rgba.data()) != 0;
    return stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: fontgen --font file.ttf --size px --out base [--ext png|tga] "
                          "[--chars text] [--chars-file file] [--page px] [--padding px]"};
    if (usage.asked(argc, argv))
        return 0;
    Options o;
    // The extension is checked here because writePage treats anything other than "tga" as PNG.
    if (!parseArgs(argc, argv, o) || (o.ext != "png" && o.ext != "tga"))
        return usage.fail();
    std::set<uint32_t> codePoints;
    for (uint32_t c = 32; c < 127; ++c)
        codePoints.insert(c);
    addCodePoints(o.chars, codePoints);

    FT_Library library;
    FT_Face face;
    // Each call returns 0 on success, and || stops at the first failure, so the face is opened
    // only with a working library and sized only once open. A width of 0 means the same as the
    // height.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, o.font.c_str(), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(o.size))) {
        std::fprintf(stderr, "fontgen: cannot open font %s at size %d\n", o.font.c_str(), o.size);
        return 1;
    }
    // FreeType gives these in 1/64 pixel, so the shift leaves whole pixels: 1216 >> 6 is 19.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);

    std::vector<Glyph> glyphs;
    for (uint32_t cp : codePoints) {
        FT_UInt index = FT_Get_Char_Index(face, cp);
        // Index 0 means the font has no such character. Space is let through so that the table can
        // still have an entry for it.
        if (index == 0 && cp != 32) {
            std::fprintf(stderr, "fontgen: U+%04X is not in the font, skipped\n", cp);
            continue;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.codePoint = cp;
        // A space renders to an empty bitmap; the minimum of 1 gives it a single transparent
        // pixel, so its rectangle never has right less than left.
        g.width = std::max(1, static_cast<int>(slot->bitmap.width));
        g.height = std::max(1, static_cast<int>(slot->bitmap.rows));
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.xOffset = slot->bitmap_left;
        // bitmap_top counts upwards from the baseline, so this turns it into a distance down from
        // the ascender line: ascender 19 and top 14 give 5.
        g.yOffset = ascender - slot->bitmap_top;
        g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
        // The bounds are the bitmap's own, so an empty one is never read. Source rows are pitch
        // bytes apart, which can be more than the width. The copy is needed because the next load
        // reuses the slot.
        for (unsigned y = 0; y < slot->bitmap.rows; ++y)
            for (unsigned x = 0; x < slot->bitmap.width; ++x)
                g.coverage[y * g.width + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        glyphs.push_back(std::move(g));
    }

    // Shelf packing in code-point order (the description lists glyphs in that order).
    std::vector<std::vector<unsigned char>> pages(1, std::vector<unsigned char>(static_cast<size_t>(o.page) * o.page));
    // x and y mark the next free corner, and shelf is the tallest glyph in the current row.
    // Starting at the padding keeps a clear border.
    int x = o.padding, y = o.padding, shelf = 0;
    for (Glyph& g : glyphs) {
        // Checked first, so a glyph that passes is sure to fit once it moves to a fresh page. With
        // page 64 and padding 2 the largest side is 60.
        if (g.width + 2 * o.padding > o.page || g.height + 2 * o.padding > o.page) {
            std::fprintf(stderr, "fontgen: glyph U+%04X does not fit a %d page\n", g.codePoint, o.page);
            return 1;
        }
        // With page 512, padding 2 and x at 500, an 11 pixel glyph would need 513, so it starts a
        // new row; a row at y 2 with shelf 20 is followed by one at 24.
        if (x + g.width + o.padding > o.page) {
            x = o.padding;
            y += shelf + o.padding;
            shelf = 0;
        }
        // Must come after the row change, which may have moved y. Earlier pages are not revisited,
        // so pages.back() is the one being filled.
        if (y + g.height + o.padding > o.page) {
            if (pages.size() == 16) {
                std::fprintf(stderr, "fontgen: more than 16 pages needed; use a larger --page\n");
                return 1;
            }
            pages.emplace_back(static_cast<size_t>(o.page) * o.page);
            x = o.padding;
            y = o.padding;
            shelf = 0;
        }
        g.page = static_cast<int>(pages.size()) - 1;
        g.left = x;
        g.top = y;
        // Inclusive edge: left 2 and width 10 give right 11.
        g.right = x + g.width - 1;
        g.bottom = y + g.height - 1;
        for (int row = 0; row < g.height; ++row)
            std::memcpy(&pages.back()[static_cast<size_t>(y + row) * o.page + x], &g.coverage[static_cast<size_t>(row) * g.width],
                        static_cast<size_t>(g.width));
        x += g.width + o.padding;
        shelf = std::max(shelf, g.height);
    }

    // Binary mode keeps the explicit "\r\n" endings the same on every platform.
    std::ofstream desc(o.out + ".ktext", std::ios::binary);
    desc << "%ktext 2 " << pages.size() << ' ' << glyphs.size() << "\r\n";
    for (const Glyph& g : glyphs)
        desc << g.codePoint << ' ' << g.left << ' ' << g.top << ' ' << g.right << ' ' << g.bottom << ' ' << g.advance
             << ' ' << lineHeight << ' ' << g.page << ' ' << g.xOffset << ' ' << g.yOffset << "\r\n";
    if (!desc) {
        std::fprintf(stderr, "fontgen: cannot write %s.ktext\n", o.out.c_str());
        return 1;
    }
    // p matches the page number stored in each glyph, which ties the file suffix to the table.
    for (size_t p = 0; p < pages.size(); ++p) {
        std::string path = o.out + "_" + std::to_string(p) + "." + o.ext;
        if (!writePage(path, o.ext, o.page, pages[p])) {
            std::fprintf(stderr, "fontgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::printf("fontgen: %zu glyphs on %zu page(s), line height %d\n", glyphs.size(), pages.size(), lineHeight);
    return 0;
}
