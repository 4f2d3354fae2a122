/*
 * Measures, wraps and draws UTF-8 text from a table of glyphs on texture pages. Drawing first lays
 * the text out as placed glyphs, then sends them page by page to one batch. Wrapping, height and
 * box layout share one line breaker, so they agree on where lines end. The break mode, the
 * drawable code points and the batch are common to all fonts, while glyphs, pages and cached
 * outlines belong to one. Placed glyphs point into the glyph table, so they must not be used after
 * setGlyphs replaces it.
 */
#include "Platform/Text/KTrueText.h"

#include "Platform/Graphics/KBatch.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Images/KImage.h"
#include "Platform/Text/KTextOutline.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KUtf8.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

namespace {

using CodeTable = std::vector<uint32_t>; // sorted; empty: every code point counts as drawable

// Replaced whole when the character sets change, so a layout reads one snapshot without locking
// for every glyph.
struct DrawableTable {
    std::mutex lock;
    std::shared_ptr<const CodeTable> sorted = std::make_shared<const CodeTable>();
};

DrawableTable& drawable() {
    static DrawableTable table;
    return table;
}

std::shared_ptr<const CodeTable> drawableSnapshot() {
    std::lock_guard<std::mutex> guard(drawable().lock);
    return drawable().sorted;
}

bool inTable(const CodeTable& sorted, uint32_t codePoint) {
    return sorted.empty() || std::binary_search(sorted.begin(), sorted.end(), codePoint);
}

std::atomic<int> breakMode{0};
std::unique_ptr<KBatch> sharedBatch;

bool isBlank(uint32_t c) { return c == ' ' || c == '\t'; }

} // namespace

// Defaulted here because the unique_ptr members need the complete KGraphic and KTextOutline to
// destroy what they hold.
KTrueText::KTrueText() = default;
KTrueText::~KTrueText() = default;
KTrueText::KTrueText(KTrueText&&) noexcept = default;
KTrueText& KTrueText::operator=(KTrueText&&) noexcept = default;

// Builds a two-step index, first the block of a code point and then its slot, so that only blocks
// with glyphs take memory. If a code point occurs twice, the later glyph wins. Cached outlines are
// dropped because their records run parallel to the old table.
void KTrueText::setGlyphs(std::vector<KGlyph> glyphs, int height) {
    glyphs_ = std::move(glyphs);
    height_ = height;
    outlines_.clear();
    blocks_.clear();
    std::array<uint32_t, kBlockSize>* current = nullptr;
    uint32_t currentBlock = 0;
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        uint32_t block = glyphs_[i].codePoint / kBlockSize;
        if (!current || block != currentBlock) {
            auto found = std::find_if(blocks_.begin(), blocks_.end(), [&](auto& b) { return b.first == block; });
            if (found == blocks_.end()) {
                blocks_.emplace_back(block, std::make_unique<std::array<uint32_t, kBlockSize>>());
                blocks_.back().second->fill(0);
                found = blocks_.end() - 1;
            }
            current = found->second.get();
            currentBlock = block;
        }
        (*current)[glyphs_[i].codePoint % kBlockSize] = static_cast<uint32_t>(i + 1);
    }
}

const KGlyph* KTrueText::findGlyph(uint32_t codePoint) const {
    uint32_t block = codePoint / kBlockSize;
    for (const auto& b : blocks_) {
        if (b.first == block) {
            // Entries hold the glyph's index plus 1, so that 0 can mean no glyph.
            uint32_t entry = (*b.second)[codePoint % kBlockSize];
            return entry ? &glyphs_[entry - 1] : nullptr;
        }
    }
    return nullptr;
}

void KTrueText::setBreakMode(int mode) { breakMode = mode; }

// Codes 32 to 127 are in the table whatever the sets hold, which leaves room for 4096 - 96 = 4000
// others, taken in order of appearance. Even an empty list of sets ends the state in which
// everything counts as drawable.
void KTrueText::setCharacterSets(const std::vector<std::string_view>& sets) {
    std::vector<uint32_t> codes;
    std::unordered_set<uint32_t> seen;
    for (uint32_t c = 32; c <= 127; ++c) {
        codes.push_back(c);
        seen.insert(c);
    }
    for (std::string_view set : sets) {
        size_t pos = 0;
        while (pos < set.size() && codes.size() < 4096) {
            uint32_t c = decodeUtf8At(set, pos);
            // Skips control codes, the byte order mark, the replacement character and code points
            // already taken.
            if (c < 32 || c > 0x10FFFF || c == 0xFEFF || c == 0xFFFD || !seen.insert(c).second)
                continue;
            codes.push_back(c);
        }
    }
    std::sort(codes.begin(), codes.end());
    auto table = std::make_shared<const CodeTable>(std::move(codes));
    std::lock_guard<std::mutex> guard(drawable().lock);
    drawable().sorted = std::move(table);
}

bool KTrueText::isDrawable(uint32_t codePoint) { return inTable(*drawableSnapshot(), codePoint); }

size_t KTrueText::drawableCount() { return drawableSnapshot()->size(); }

// Measures up to the first line end. Spacing follows the last glyph too: advances 10 and 12 with
// spacing 2 give 26. Characters without a glyph add nothing.
float KTrueText::getStringWidth(std::string_view text, float spacing) const {
    float width = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        uint32_t c = decodeUtf8At(text, pos);
        if (c == '\n' || c == '\r')
            break;
        if (const KGlyph* g = findGlyph(c))
            width += g->advance + spacing;
    }
    return width;
}

template <class OnLine>
void KTrueText::forEachLine(std::string_view text, float width, float spacing, OnLine onLine) const {
    const bool anywhere = breakMode == 1;
    size_t lineStart = 0, pos = 0;
    size_t lastBreak = std::string_view::npos; // byte index of the last blank (or break point) in the line
    float lineWidth = 0;
    bool anyLine = false;
    auto emit = [&](size_t start, size_t end) {
        anyLine = true;
        onLine(start, end);
    };
    while (pos < text.size()) {
        size_t charStart = pos;
        uint32_t c = decodeUtf8At(text, pos);
        if (c == '\n') {
            // Drops the carriage return of a CR LF pair; the first test keeps the look back inside
            // the current line.
            size_t end = charStart > lineStart && text[charStart - 1] == '\r' ? charStart - 1 : charStart;
            emit(lineStart, end);
            lineStart = pos;
            lastBreak = std::string_view::npos;
            lineWidth = 0;
            continue;
        }
        const KGlyph* g = findGlyph(c);
        float advance = g ? g->advance + spacing : 0;
        if (isBlank(c))
            lastBreak = charStart;
        else if (anywhere && charStart > lineStart)
            lastBreak = charStart;
        // A blank never triggers the wrap, so it may hang over the right edge. Requiring a
        // character before the break keeps the loop moving when one glyph is wider than the box.
        if (lineWidth + advance > width && charStart > lineStart && !isBlank(c)) {
            // With width 50 and advances of 10, "abcd efgh" overflows at the e: the cut falls on
            // the blank at byte 4 and the next line starts at byte 5. Without an earlier blank the
            // cut comes just before the character that did not fit.
            size_t cut = lastBreak != std::string_view::npos && lastBreak > lineStart ? lastBreak : charStart;
            emit(lineStart, cut);
            // A blank at the break point is swallowed.
            size_t next = cut;
            while (next < text.size() && isBlank(static_cast<unsigned char>(text[next])))
                ++next;
            lineStart = next;
            // Goes back to the start of the new line, so that the characters after the break are
            // measured again.
            pos = next;
            lastBreak = std::string_view::npos;
            lineWidth = 0;
            continue;
        }
        lineWidth += advance;
    }
    // Empty text still gives one line, while a final line feed adds no empty line after it.
    if (lineStart < text.size() || !anyLine)
        emit(lineStart, text.size());
}

std::vector<std::pair<size_t, size_t>> KTrueText::wrapLines(std::string_view text, float width, float spacing) const {
    std::vector<std::pair<size_t, size_t>> lines;
    forEachLine(text, width, spacing, [&](size_t start, size_t end) { lines.emplace_back(start, end); });
    return lines;
}

float KTrueText::getMultilineHeight(std::string_view text, float x1, float x2, float spacing) const {
    size_t count = 0;
    forEachLine(text, x2 - x1, spacing, [&](size_t, size_t) { ++count; });
    return static_cast<float>(count) * getLineAdvance();
}

// Returns a position in code points: the left half of a character gives its own index, the right
// half the next one. With advances of 10, x = 4 gives 0 and x = 5 gives 1; beyond the end it is
// the character count.
int KTrueText::hitTest(std::string_view text, float x, float spacing) const {
    if (x < 0)
        return -1;
    float pen = 0;
    int index = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        uint32_t c = decodeUtf8At(text, pos);
        const KGlyph* g = findGlyph(c);
        float advance = g ? g->advance + spacing : 0;
        if (x < pen + advance * 0.5f)
            return index;
        pen += advance;
        ++index;
    }
    return index;
}

// Appends to out without clearing it. Blanks and characters outside the drawable table still move
// x if they have a glyph, and index counts every character passed, so it is a position in the text
// and not in out.
void KTrueText::layoutLine(std::string_view text, float x, float y, float spacing, std::vector<KPlacedGlyph>& out,
                           size_t firstChar) const {
    const std::shared_ptr<const CodeTable> drawableCodes = drawableSnapshot();
    size_t pos = 0, index = firstChar;
    while (pos < text.size()) {
        uint32_t c = decodeUtf8At(text, pos);
        if (c == '\n' || c == '\r')
            break;
        const KGlyph* g = findGlyph(c);
        if (g) {
            if (!isBlank(c) && inTable(*drawableCodes, c))
                out.push_back({g, x + g->xOffset, y + g->yOffset, index});
            x += g->advance + spacing;
        }
        ++index;
    }
}

void KTrueText::layoutBox(std::string_view text, float x1, float x2, float y, bool centered, float spacing,
                          std::vector<KPlacedGlyph>& out) const {
    size_t chars = 0, counted = 0;
    forEachLine(text, x2 - x1, spacing, [&](size_t start, size_t end) {
        // Counts the code points up to this line's start, including line ends and swallowed
        // blanks, so that the indexes refer to the whole text. Resuming at counted avoids decoding
        // from the beginning for every line.
        for (size_t p = counted; p < start;) {
            decodeUtf8At(text, p);
            ++chars;
            counted = p;
        }
        std::string_view line = text.substr(start, end - start);
        float x = x1;
        if (centered)
            x = x1 + ((x2 - x1) - getStringWidth(line, spacing)) * 0.5f;
        layoutLine(line, x, y, spacing, out, chars);
        y += getLineAdvance();
    });
}

KBatch& KTrueText::textBatch() {
    if (!sharedBatch)
        sharedBatch = std::make_unique<KBatch>(KBatch::kMaxCapacity); // a page of text is one draw call
    return *sharedBatch;
}

void KTrueText::deleteTextBatch() { sharedBatch.reset(); }

bool KTrueText::loadPage(int index, const std::string& path) {
    if (index < 0 || index >= kMaxPages)
        return false;
    KImage image;
    auto page = std::make_unique<KGraphic>();
    KPagePixels pixels;
    // Copied before makePicture takes the image by move, because outlineOf needs the pixels later.
    if (loadImageFile(path, image))
        pixels = {image.width, image.height, image.pixels};
    if (image.empty() || !page->makePicture(std::move(image))) {
        KLog::print("Font: cannot load page %s", path.c_str());
        return false;
    }
    page->setSmooth(true);
    page->setClamp(true);
    page->setColor(color_[0], color_[1], color_[2], color_[3]);
    page->setBlendMode(blendMode_);
    // Pages may be loaded in any order; gaps stay null and drawPlaced skips them.
    if (static_cast<int>(pages_.size()) <= index)
        pages_.resize(static_cast<size_t>(index) + 1);
    pages_[static_cast<size_t>(index)] = std::move(page);
    if (pagePixels_.size() < pages_.size())
        pagePixels_.resize(pages_.size());
    pagePixels_[static_cast<size_t>(index)] = std::move(pixels);
    outlines_.clear();
    return true;
}

// The clamp matches the one in KTextOutline, so a later call finds the same width again. The first
// call for a width grows the whole glyph table. The returned pointer is valid until setGlyphs or
// loadPage clears the cache.
const KTextOutline* KTrueText::outlineOf(int width) {
    width = std::clamp(width, 1, KTextOutline::kMaxWidth);
    for (const auto& outline : outlines_)
        if (outline->width() == width)
            return outline.get();
    outlines_.push_back(std::make_unique<KTextOutline>(glyphs_, pagePixels_, width));
    return outlines_.back().get();
}

void KTrueText::setColor(float r, float g, float b, float a) {
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
    color_[3] = a;
}

void KTrueText::setBlendMode(int mode) {
    blendMode_ = mode;
    for (auto& page : pages_)
        if (page)
            page->setBlendMode(mode);
}

void KTrueText::draw(const std::vector<KPlacedGlyph>& glyphs) { drawMapped(glyphs, nullptr); }

void KTrueText::drawMapped(const std::vector<KPlacedGlyph>& glyphs, const PointMap& map) {
    drawPlaced(glyphs, pages_, nullptr, color_, map);
}

// Goes over the glyphs once per page, so that each page needs at most one batch. When records is
// given, the entry at the glyph's index supplies the picture, page and offsets instead of the
// glyph itself.
void KTrueText::drawPlaced(const std::vector<KPlacedGlyph>& glyphs, const std::vector<std::unique_ptr<KGraphic>>& pages,
                           const KGlyph* records, const float color[4], const PointMap& map) {
    if (glyphs.empty() || color[3] <= 0)
        return;
    KBatch& batch = textBatch();
    for (size_t p = 0; p < pages.size(); ++p) {
        KGraphic* page = pages[p].get();
        if (!page)
            continue;
        bool open = false;
        for (const KPlacedGlyph& placed : glyphs) {
            const KGlyph* record = placed.glyph;
            if (records) {
                // Records run parallel to this face's glyph table: a glyph of another face has none.
                if (placed.glyph < glyphs_.data() || placed.glyph >= glyphs_.data() + glyphs_.size())
                    continue;
                record = &records[placed.glyph - glyphs_.data()];
            }
            const KGlyph& g = *record;
            // A page of -1 converts to the largest size_t and so matches no page.
            if (static_cast<size_t>(g.page) != p)
                continue;
            if (!open) {
                // Needed for outline pages, which setBlendMode does not reach because they are not
                // in pages_.
                page->setBlendMode(blendMode_);
                batch.beginBatch(page);
                batch.setColor(color[0], color[1], color[2], color[3]);
                open = true;
            }
            // placed.x already includes the glyph's own offset, so that is taken out before the
            // record's is added. A pen at 100 with offset 3 is placed at 103; the outline record
            // of width 2 has offset 1 and draws at 101.
            const float x = placed.x + g.xOffset - placed.glyph->xOffset, y = placed.y + g.yOffset - placed.glyph->yOffset;
            float w = g.right - g.left + 1, h = g.bottom - g.top + 1;
            float d[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
            if (map)
                for (int k = 0; k < 8; k += 2)
                    map(d[k], d[k + 1]);
            batch.drawRect(g.left, g.top, g.right + 1, g.bottom + 1, d);
        }
        if (open)
            batch.endBatch();
    }
}

void KTrueText::drawStringFromLeft(std::string_view text, float x, float y, float spacing) {
    scratch_.clear();
    layoutLine(text, x, y, spacing, scratch_);
    draw(scratch_);
}

void KTrueText::drawStringCentered(std::string_view text, float x1, float x2, float y, float spacing) {
    drawStringFromLeft(text, x1 + ((x2 - x1) - getStringWidth(text, spacing)) * 0.5f, y, spacing);
}

void KTrueText::drawMultiline(std::string_view text, float x1, float x2, float y, bool centered, float spacing) {
    scratch_.clear();
    layoutBox(text, x1, x2, y, centered, spacing, scratch_);
    draw(scratch_);
}

// Draws every outline before the first plain glyph, so that no outline covers a neighbouring
// letter. One layout serves both passes, since both record tables run parallel to the glyph table.
void KTrueText::drawMultilineOutlined(std::string_view text, float x1, float x2, float y, bool centered,
                                      float spacing, int width, const float outline[4]) {
    scratch_.clear();
    layoutBox(text, x1, x2, y, centered, spacing, scratch_);
    if (outline[3] <= 0) {
        draw(scratch_);
        return;
    }
    const KTextOutline* grown = outlineOf(width);
    drawPlaced(scratch_, grown->pages(), grown->outlines().data(), outline, nullptr);
    drawPlaced(scratch_, grown->pages(), grown->plain().data(), color_, nullptr);
}

// The corners run top left, top right, bottom right, bottom left. The text is laid out at the
// origin, so that dividing by width and height_ gives its share of the box; the early return keeps
// zero out of those divisions.
void KTrueText::drawInQuad(std::string_view text, const float corners[8], float spacing) {
    float width = getStringWidth(text, spacing);
    float height = static_cast<float>(height_);
    if (width <= 0 || height <= 0 || pages_.empty())
        return;
    scratch_.clear();
    layoutLine(text, 0, 0, spacing, scratch_);
    // Each glyph corner (u, v) in the line's box maps bilinearly into the quad.
    auto map = [&](float u, float v, float& x, float& y) {
        u /= width;
        v /= height;
        float topX = corners[0] + (corners[2] - corners[0]) * u, topY = corners[1] + (corners[3] - corners[1]) * u;
        float botX = corners[6] + (corners[4] - corners[6]) * u, botY = corners[7] + (corners[5] - corners[7]) * u;
        x = topX + (botX - topX) * v;
        y = topY + (botY - topY) * v;
    };
    drawMapped(scratch_, [&](float& x, float& y) { map(x, y, x, y); });
}

// The callback runs after the drawing, when scratch_ is no longer in use. It gets the pen position
// before each character and once more at the end: "ab" with advances 10 and 8, spacing 1 and x = 0
// reports 0, 11 and 20.
void KTrueText::drawWithCallback(std::string_view text, float x, float y, float spacing,
                                 const CharacterCallback& callback) {
    drawStringFromLeft(text, x, y, spacing);
    float pen = x;
    int index = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        if (callback)
            callback(index, pen, y);
        uint32_t c = decodeUtf8At(text, pos);
        if (const KGlyph* g = findGlyph(c))
            pen += g->advance + spacing;
        ++index;
    }
    if (callback)
        callback(index, pen, y);
}
