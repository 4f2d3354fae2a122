#pragma once

#include "Platform/Text/KTrueText.h"

#include <cstdint>
#include <memory>
#include <vector>

class KGraphic;

// The coverage of one font page, kept from its picture so that outlines can be made from it.
struct KPageCoverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha; // rows top first
};

// A face's glyphs grown by an outline of `width` pixels, one picture per glyph: each pixel
// covers what the glyph drawn at every offset up to `width` across and down would cover
// together (1 - product of (1 - coverage)), so one quad in the outline colour blends as all
// (2 width + 1)^2 copies of the glyph would. A glyph's outline record has the glyph's place,
// grown by `width` on every side; records run parallel to the face's glyph table.
class KTextOutline {
public:
    static constexpr int kMaxWidth = 16;

    // Builds the pictures now (pages are uploaded when a context is current, else queued).
    // Glyphs whose page has no coverage get an empty record and draw nothing.
    KTextOutline(const std::vector<KGlyph>& glyphs, const std::vector<KPageCoverage>& pages, int width);
    ~KTextOutline();
    KTextOutline(const KTextOutline&) = delete;
    KTextOutline& operator=(const KTextOutline&) = delete;

    int width() const { return width_; }
    const std::vector<KGlyph>& glyphs() const { return glyphs_; }
    const std::vector<std::unique_ptr<KGraphic>>& pages() const { return pages_; }

private:
    int width_;
    std::vector<KGlyph> glyphs_;
    std::vector<std::unique_ptr<KGraphic>> pages_;
};
