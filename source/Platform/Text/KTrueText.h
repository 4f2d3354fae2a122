#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KBatch;
class KGraphic;
class KTextOutline;
struct KPagePixels;

// One glyph of a bitmap font: where it sits on its page and how it is placed.
struct KGlyph {
    uint32_t codePoint = 0;
    float left = 0, top = 0, right = 0, bottom = 0; // inclusive page rectangle, pixels
    float advance = 0;
    int32_t page = 0;
    float xOffset = 0, yOffset = 0;
};

// A glyph placed by the layout: its record and the pen position of its top-left corner.
struct KPlacedGlyph {
    const KGlyph* glyph;
    float x, y;
    size_t charIndex; // position of the character in the text, in code points
};

// The bitmap text face: glyph table, index by code point, line metrics and layout.
// Texts are UTF-8. Drawing goes through the renderer; the layout is pure so it can be measured
// (and tested) without a window.
class KTrueText {
public:
    static constexpr uint32_t kBlockSize = 2048;
    static constexpr int kMaxPages = 16;

    KTrueText();
    ~KTrueText();
    KTrueText(KTrueText&&) noexcept;
    KTrueText& operator=(KTrueText&&) noexcept;
    KTrueText(const KTrueText&) = delete;
    KTrueText& operator=(const KTrueText&) = delete;

    // Replaces the glyph table and rebuilds the block index (code point / 2048).
    void setGlyphs(std::vector<KGlyph> glyphs, int height);
    const KGlyph* findGlyph(uint32_t codePoint) const;
    size_t glyphCount() const { return glyphs_.size(); }

    int getHeight() const { return height_; }
    void setLineSpacing(int spacing) { lineSpacing_ = spacing; }
    int getLineSpacing() const { return lineSpacing_; }
    float getLineAdvance() const { return static_cast<float>(height_ + lineSpacing_); }

    // 1 breaks wrapped lines between any two characters (for scripts without spaces).
    static void setBreakMode(int mode);
    // The table of drawable characters built from the localization's character sets:
    // 32..127 first, then every further code point of the texts (at most 4096 in all).
    static void setCharacterSets(const std::vector<std::string_view>& sets);
    static bool isDrawable(uint32_t codePoint);
    static size_t drawableCount();

    // Width of one line (pen advance, plus extra spacing per character).
    float getStringWidth(std::string_view text, float spacing = 0) const;
    // Wraps between two x positions; returns byte ranges of the lines.
    std::vector<std::pair<size_t, size_t>> wrapLines(std::string_view text, float width, float spacing = 0) const;
    float getMultilineHeight(std::string_view text, float x1, float x2, float spacing = 0) const;
    // Character index at a horizontal position of a single line (for caret placement); -1 before the text.
    int hitTest(std::string_view text, float x, float spacing = 0) const;

    // Pages: glyph pictures, smooth-filtered, drawn with the face's colour and blending.
    bool loadPage(int index, const std::string& path);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    void setColor(float r, float g, float b, float a);
    void setBlendMode(int mode);

    // Drawing, in game units through the shared text batch. Glyphs are sent page by page so a
    // text costs one draw call per page in use.
    void drawStringFromLeft(std::string_view text, float x, float y, float spacing = 0);
    void drawStringCentered(std::string_view text, float x1, float x2, float y, float spacing = 0);
    void drawMultiline(std::string_view text, float x1, float x2, float y, bool centered, float spacing = 0);
    // The same box laid out once, its glyphs first grown by an outline `width` pixels wide (1 to
    // KTextOutline::kMaxWidth) in `outline`'s colour (r, g, b, a; nothing when a <= 0), then in
    // the face's colour: as the glyphs drawn at every offset up to `width` and the text on top
    // would look, at two quads a glyph from one texture. The outline pictures are made on the
    // first use of a width.
    void drawMultilineOutlined(std::string_view text, float x1, float x2, float y, bool centered, float spacing,
                               int width, const float outline[4]);
    // The single line stretched into a four-cornered area (x, y pairs: TL, TR, BR, BL).
    void drawInQuad(std::string_view text, const float corners[8], float spacing = 0);
    // One line with a callback after each character (and once after the last, with the index
    // of the end), given the pen position: used to draw a caret.
    using CharacterCallback = std::function<void(int charIndex, float x, float y)>;
    void drawWithCallback(std::string_view text, float x, float y, float spacing, const CharacterCallback& callback);
    void draw(const std::vector<KPlacedGlyph>& glyphs);

    // The batch all faces share; made on first use, deleted at shut-down.
    static KBatch& textBatch();
    static void deleteTextBatch();

    // Layout of one line starting at (x, y); glyphs without a record are skipped but advance nothing.
    void layoutLine(std::string_view text, float x, float y, float spacing, std::vector<KPlacedGlyph>& out,
                    size_t firstChar = 0) const;
    // Layout of a wrapped box between x1 and x2 (centred per line when asked).
    void layoutBox(std::string_view text, float x1, float x2, float y, bool centered, float spacing,
                   std::vector<KPlacedGlyph>& out) const;

private:
    std::vector<KGlyph> glyphs_;
    std::vector<std::pair<uint32_t, std::unique_ptr<std::array<uint32_t, kBlockSize>>>> blocks_;
    int height_ = 0;
    int lineSpacing_ = 0;
    std::vector<std::unique_ptr<KGraphic>> pages_;
    std::vector<KPagePixels> pagePixels_; // for outlines
    std::vector<std::unique_ptr<KTextOutline>> outlines_; // one per width drawn
    float color_[4] = {1, 1, 1, 1};
    int blendMode_ = 0;
    std::vector<KPlacedGlyph> scratch_;

    // Calls onLine(start, end) with the byte range of each wrapped line, in order.
    template <class OnLine>
    void forEachLine(std::string_view text, float width, float spacing, OnLine onLine) const;

    const KTextOutline* outlineOf(int width);

    using PointMap = std::function<void(float& x, float& y)>;
    void drawMapped(const std::vector<KPlacedGlyph>& glyphs, const PointMap& map);
    // The glyphs' quads from `pages`, each glyph's record taken from `records` (parallel to the
    // glyph table, placed by its own offsets) or, when null, the glyph's own.
    void drawPlaced(const std::vector<KPlacedGlyph>& glyphs, const std::vector<std::unique_ptr<KGraphic>>& pages,
                    const KGlyph* records, const float color[4], const PointMap& map);
};
