#include "Platform/Text/KTextOutline.h"

#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPageWidth = 512;
constexpr int kPageMostHeight = 2048;
constexpr int kGap = 1; // transparent texels between cells, so that smooth sampling stays inside one

struct Cell {
    size_t glyph;
    int x, y, width, height;
};

// Where a glyph's coverage lies on its page, or false when its rectangle is empty or off the page.
bool glyphArea(const KGlyph& g, const std::vector<KPageCoverage>& pages, int& left, int& top, int& width,
               int& height) {
    if (g.page < 0 || static_cast<size_t>(g.page) >= pages.size())
        return false;
    const KPageCoverage& page = pages[static_cast<size_t>(g.page)];
    left = static_cast<int>(g.left);
    top = static_cast<int>(g.top);
    width = static_cast<int>(g.right) - left + 1;
    height = static_cast<int>(g.bottom) - top + 1;
    return width > 0 && height > 0 && left >= 0 && top >= 0 && left + width <= page.width &&
           top + height <= page.height && page.alpha.size() == size_t(page.width) * size_t(page.height);
}

// The cell's outline coverage, written into `pixels` (a page `stride` texels wide): the product of
// (1 - coverage) over every offset is separable, across the rows first and then down the columns.
void growGlyph(const KPageCoverage& page, int left, int top, int width, int height, int w, const Cell& cell,
               std::vector<float>& rows, std::vector<uint32_t>& pixels, int stride) {
    rows.assign(size_t(cell.width) * size_t(height), 1.f);
    for (int v = 0; v < height; ++v) {
        const uint8_t* source = &page.alpha[size_t(top + v) * size_t(page.width) + size_t(left)];
        float* row = &rows[size_t(v) * size_t(cell.width)];
        for (int u = 0; u < width; ++u) {
            const float clear = 1.f - source[u] / 255.f;
            // Glyph texel u reaches cell columns u .. u + 2w.
            for (int x = u; x <= u + 2 * w; ++x)
                row[x] *= clear;
        }
    }
    for (int y = 0; y < cell.height; ++y) {
        uint32_t* out = &pixels[size_t(cell.y + y) * size_t(stride) + size_t(cell.x)];
        // Glyph rows y - 2w .. y reach cell row y.
        const int first = std::max(0, y - 2 * w), last = std::min(height - 1, y);
        for (int x = 0; x < cell.width; ++x) {
            float clear = 1.f;
            for (int v = first; v <= last; ++v)
                clear *= rows[size_t(v) * size_t(cell.width) + size_t(x)];
            const uint32_t alpha = static_cast<uint32_t>(std::lround((1.f - clear) * 255.f));
            out[x] = alpha << 24 | 0xFFFFFFu;
        }
    }
}

} // namespace

KTextOutline::KTextOutline(const std::vector<KGlyph>& glyphs, const std::vector<KPageCoverage>& pages, int width)
    : width_(std::clamp(width, 1, kMaxWidth)) {
    const int w = width_;
    glyphs_.resize(glyphs.size());
    // Shelves of cells, a page at a time.
    std::vector<std::vector<Cell>> pageCells(1);
    std::vector<int> pageHeights(1, 0);
    int x = kGap, y = kGap, shelf = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        KGlyph& record = glyphs_[i];
        record = glyphs[i];
        record.page = -1;
        int left, top, gw, gh;
        if (!glyphArea(glyphs[i], pages, left, top, gw, gh))
            continue;
        const int cw = gw + 2 * w, ch = gh + 2 * w;
        if (cw + 2 * kGap > kPageWidth || ch + 2 * kGap > kPageMostHeight)
            continue;
        if (x + cw + kGap > kPageWidth) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        if (y + ch + kGap > kPageMostHeight) {
            pageCells.emplace_back();
            pageHeights.push_back(0);
            x = y = kGap;
            shelf = 0;
        }
        pageCells.back().push_back({i, x, y, cw, ch});
        pageHeights.back() = std::max(pageHeights.back(), y + ch + kGap);
        record.left = float(x);
        record.top = float(y);
        record.right = float(x + cw - 1);
        record.bottom = float(y + ch - 1);
        record.page = static_cast<int32_t>(pageCells.size() - 1);
        record.xOffset -= float(w);
        record.yOffset -= float(w);
        x += cw + kGap;
        shelf = std::max(shelf, ch);
    }
    std::vector<float> rows;
    std::vector<uint32_t> pixels;
    for (size_t p = 0; p < pageCells.size(); ++p) {
        auto graphic = std::make_unique<KGraphic>();
        if (!pageCells[p].empty()) {
            pixels.assign(size_t(kPageWidth) * size_t(pageHeights[p]), 0xFFFFFFu);
            for (const Cell& cell : pageCells[p]) {
                const KGlyph& g = glyphs[cell.glyph];
                int left, top, gw, gh;
                glyphArea(g, pages, left, top, gw, gh);
                growGlyph(pages[static_cast<size_t>(g.page)], left, top, gw, gh, w, cell, rows, pixels, kPageWidth);
            }
            if (graphic->makePictureFromArray(pixels.data(), kPageWidth, pageHeights[p], true)) {
                graphic->setSmooth(true);
                graphic->setClamp(true);
            } else {
                KLog::print("Font: cannot make an outline page of %d x %d", kPageWidth, pageHeights[p]);
            }
        }
        pages_.push_back(std::move(graphic));
    }
}

KTextOutline::~KTextOutline() = default;
