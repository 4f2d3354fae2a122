/*
 * Turns a font's glyph table and page pixels into new texture pages that hold each usable glyph
 * twice, once grown by the outline width and once as it was. The constructor first reserves cells
 * with a shelf packer and points the glyph records at them, then paints the cells page by page and
 * makes the pictures. The page number in a record indexes both the packer's pages and pages_, so
 * the two lists must keep the same order.
 */
#include "Platform/Text/KTextOutline.h"

#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPageWidth = 512;
constexpr int kPageMostHeight = 2048;
constexpr int kGap = 1; // transparent texels between cells, so that smooth sampling stays inside one

struct Area {
    int left = 0, top = 0, width = 0, height = 0;
};

// Where a glyph lies on its page, or false when its rectangle is empty or off the page.
bool glyphArea(const KGlyph& g, const std::vector<KPagePixels>& pages, Area& area) {
    if (g.page < 0 || static_cast<size_t>(g.page) >= pages.size())
        return false;
    const KPagePixels& page = pages[static_cast<size_t>(g.page)];
    area.left = static_cast<int>(g.left);
    area.top = static_cast<int>(g.top);
    // The right and bottom edges are inclusive: left 10 and right 14 make a width of 5.
    area.width = static_cast<int>(g.right) - area.left + 1;
    area.height = static_cast<int>(g.bottom) - area.top + 1;
    // The pixel count must match the page size too, because growGlyph and copyGlyph index the
    // array without further checks. A page whose pixels were not kept fails here.
    return area.width > 0 && area.height > 0 && area.left >= 0 && area.top >= 0 &&
           area.left + area.width <= page.width && area.top + area.height <= page.height &&
           page.pixels.size() == size_t(page.width) * size_t(page.height);
}

// A cell of an outline page: the glyph grown by `grow` (0: the glyph's own picture).
struct Cell {
    size_t glyph;
    int grow;
    int x, y, width, height;
};

// Cells on shelves, a page at a time.
class Packer {
public:
    // The page the cell went to, or -1 when it is larger than a page.
    int place(Cell& cell) {
        // With a gap on both sides the widest cell is 512 - 2 = 510 texels. A cell that passes
        // fits a fresh shelf on a fresh page, so the steps below always find a place.
        if (cell.width + 2 * kGap > kPageWidth || cell.height + 2 * kGap > kPageMostHeight)
            return -1;
        if (x_ + cell.width + kGap > kPageWidth) {
            x_ = kGap;
            y_ += shelf_ + kGap;
            shelf_ = 0;
        }
        if (y_ + cell.height + kGap > kPageMostHeight) {
            cells.emplace_back();
            heights.push_back(0);
            x_ = y_ = kGap;
            shelf_ = 0;
        }
        cell.x = x_;
        cell.y = y_;
        cells.back().push_back(cell);
        heights.back() = std::max(heights.back(), y_ + cell.height + kGap);
        x_ += cell.width + kGap;
        shelf_ = std::max(shelf_, cell.height);
        return static_cast<int>(cells.size() - 1);
    }

    std::vector<std::vector<Cell>> cells{1};
    std::vector<int> heights{0};

private:
    int x_ = kGap, y_ = kGap, shelf_ = 0;
};

// The cell's outline coverage, written into `out` (a page kPageWidth texels wide): the product
// of (1 - coverage) over every offset is separable, across the rows first and then down the
// columns.
void growGlyph(const KPagePixels& page, const Area& a, const Cell& cell, std::vector<float>& rows,
               std::vector<uint32_t>& out) {
    const int w = cell.grow;
    rows.assign(size_t(cell.width) * size_t(a.height), 1.f);
    for (int v = 0; v < a.height; ++v) {
        const uint32_t* source = &page.pixels[size_t(a.top + v) * size_t(page.width) + size_t(a.left)];
        float* row = &rows[size_t(v) * size_t(cell.width)];
        for (int u = 0; u < a.width; ++u) {
            // Coverage is the alpha byte. Two texels of alpha 128 that reach the same pixel leave
            // (127 / 255)^2 = 0.248 of it uncovered, which gives alpha 192.
            const float clear = 1.f - float(source[u] >> 24) / 255.f;
            // Glyph texel u reaches cell columns u .. u + 2w.
            for (int x = u; x <= u + 2 * w; ++x)
                row[x] *= clear;
        }
    }
    // A glyph 10 rows high with w = 2 has a cell of 14 rows: row 0 takes glyph row 0 alone, row 13
    // takes glyph row 9 alone.
    for (int y = 0; y < cell.height; ++y) {
        uint32_t* target = &out[size_t(cell.y + y) * kPageWidth + size_t(cell.x)];
        // Glyph rows y - 2w .. y reach cell row y.
        const int first = std::max(0, y - 2 * w), last = std::min(a.height - 1, y);
        for (int x = 0; x < cell.width; ++x) {
            float clear = 1.f;
            for (int v = first; v <= last; ++v)
                clear *= rows[size_t(v) * size_t(cell.width) + size_t(x)];
            const uint32_t alpha = static_cast<uint32_t>(std::lround((1.f - clear) * 255.f));
            target[x] = alpha << 24 | 0xFFFFFFu;
        }
    }
}

void copyGlyph(const KPagePixels& page, const Area& a, const Cell& cell, std::vector<uint32_t>& out) {
    for (int y = 0; y < a.height; ++y) {
        const uint32_t* source = &page.pixels[size_t(a.top + y) * size_t(page.width) + size_t(a.left)];
        std::copy(source, source + a.width, &out[size_t(cell.y + y) * kPageWidth + size_t(cell.x)]);
    }
}

} // namespace

KTextOutline::KTextOutline(const std::vector<KGlyph>& glyphs, const std::vector<KPagePixels>& pages, int width)
    : width_(std::clamp(width, 1, kMaxWidth)) {
    outlines_ = glyphs;
    plain_ = glyphs;
    Packer packer;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        KGlyph& outline = outlines_[i];
        KGlyph& plain = plain_[i];
        // Stays -1 unless both cells find a place; drawing then skips the record.
        outline.page = plain.page = -1;
        Area a;
        if (!glyphArea(glyphs[i], pages, a))
            continue;
        Cell grown{i, width_, 0, 0, a.width + 2 * width_, a.height + 2 * width_};
        Cell own{i, 0, 0, 0, a.width, a.height};
        const int grownPage = packer.place(grown);
        // The plain cell is smaller than the grown one, so it fits whenever that did, though it
        // may land on the next page.
        const int ownPage = grownPage < 0 ? -1 : packer.place(own);
        if (ownPage < 0)
            continue;
        for (auto [record, cell, page] : {std::tuple{&outline, &grown, grownPage}, std::tuple{&plain, &own, ownPage}}) {
            record->left = float(cell->x);
            record->top = float(cell->y);
            record->right = float(cell->x + cell->width - 1);
            record->bottom = float(cell->y + cell->height - 1);
            record->page = static_cast<int32_t>(page);
            // The grown picture starts further up and left: with width 2 a 5 x 7 glyph gets a 9 x
            // 11 cell and both offsets drop by 2. For the plain record grow is 0.
            record->xOffset -= float(cell->grow);
            record->yOffset -= float(cell->grow);
        }
    }
    std::vector<float> rows;
    std::vector<uint32_t> out;
    for (size_t p = 0; p < packer.cells.size(); ++p) {
        auto graphic = std::make_unique<KGraphic>();
        if (!packer.cells[p].empty()) {
            // Transparent white rather than black, so that smooth sampling at a glyph's edge does
            // not darken it.
            out.assign(size_t(kPageWidth) * size_t(packer.heights[p]), 0xFFFFFFu);
            for (const Cell& cell : packer.cells[p]) {
                const KGlyph& g = glyphs[cell.glyph];
                Area a;
                // The result needs no test here: only glyphs that passed it in the first pass have
                // a cell.
                glyphArea(g, pages, a);
                const KPagePixels& page = pages[static_cast<size_t>(g.page)];
                if (cell.grow > 0)
                    growGlyph(page, a, cell, rows, out);
                else
                    copyGlyph(page, a, cell, out);
            }
            if (graphic->makePictureFromArray(out.data(), kPageWidth, packer.heights[p], true)) {
                graphic->setSmooth(true);
                graphic->setClamp(true);
            } else {
                KLog::print("Font: cannot make an outline page of %d x %d", kPageWidth, packer.heights[p]);
            }
        }
        // Added even when the page is empty or its picture failed, so that the page numbers in the
        // records still match.
        pages_.push_back(std::move(graphic));
    }
}

// Defined here because destroying pages_ needs the complete KGraphic.
KTextOutline::~KTextOutline() = default;
