#pragma once

#include "Platform/Text/KTrueText.h"

#include <cstdint>
#include <memory>
#include <vector>

class KGraphic;

// The pixels of one font page (0xAARRGGBB, rows top first), kept from its picture so that
// outlines can be made from it.
struct KPagePixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// A face's glyphs grown by an outline of `width` pixels, one picture per glyph: each pixel
// covers what the glyph drawn at every offset up to `width` across and down would cover
// together (1 - product of (1 - coverage)), so one quad in the outline colour blends as all
// (2 width + 1)^2 copies of the glyph would (white: a coloured page's outline is drawn in the
// outline colour alone). Each glyph's own picture is copied beside its outline, so that an
// outlined text draws from one texture. Records run parallel to the face's glyph table: an
// outline record has the glyph's place grown by `width` on every side, a plain one the
// glyph's place.
class KTextOutline {
public:
    static constexpr int kMaxWidth = 16;

    // Builds the pictures now (pages are uploaded when a context is current, else queued).
    // Glyphs whose page has no pixels get empty records (page -1) and draw nothing.
    KTextOutline(const std::vector<KGlyph>& glyphs, const std::vector<KPagePixels>& pages, int width);
    ~KTextOutline();
    KTextOutline(const KTextOutline&) = delete;
    KTextOutline& operator=(const KTextOutline&) = delete;

    int width() const { return width_; }
    const std::vector<KGlyph>& outlines() const { return outlines_; }
    const std::vector<KGlyph>& plain() const { return plain_; }
    const std::vector<std::unique_ptr<KGraphic>>& pages() const { return pages_; }

private:
    int width_;
    std::vector<KGlyph> outlines_;
    std::vector<KGlyph> plain_;
    std::vector<std::unique_ptr<KGraphic>> pages_;
};
