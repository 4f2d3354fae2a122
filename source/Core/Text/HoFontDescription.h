#pragma once

#include "Platform/Text/KTrueText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The contents of a %ktext bitmap-font description.
struct HoFontDescription {
    int pageCount = 0;
    int height = 0; // the line height of the last glyph line
    std::vector<KGlyph> glyphs;
};

// Parses a %ktext description (version 2). Refuses a short file, another signature or version, or a
// page count beyond 16; skips, with a log line, glyph lines that are short, out of code-point order,
// beyond U+10FFFF or on a page beyond 15. `name` is only used in log lines.
std::optional<HoFontDescription> readFontDescription(std::string_view text, const char* name);

// The next page's file name: the number right before the last "." (or at the end) advanced by one,
// or "2" inserted there when there is no number. Empty when the name would reach 260 characters
// or the number is too large to advance.
std::string nextFontPageName(std::string_view name);
