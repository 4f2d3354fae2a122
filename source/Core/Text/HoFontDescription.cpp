/*
 * Parses the text of a %ktext font description into glyph records and works out the file names of
 * successive font pages. The signature and header are checked first, and a failure there refuses
 * the whole text; after that a bad glyph line costs only itself. Accepted glyphs come out in
 * strictly rising code-point order.
 */
#include "Core/Text/HoFontDescription.h"

#include "Core/Resources/HoAuthorReport.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr std::string_view kSignature = "%ktext ";

// Reads up to `count` decimal integers (optional sign) from one line; returns how many were read.
int readIntegers(std::string_view line, long long* values, int count) {
    size_t pos = 0;
    int read = 0;
    while (read < count) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size())
            break;
        bool negative = line[pos] == '-';
        if (line[pos] == '-' || line[pos] == '+')
            ++pos;
        if (pos >= line.size() || line[pos] < '0' || line[pos] > '9')
            break;
        long long value = 0;
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
            // Growth stops once the value reaches 2^40, so a long run of digits can't overflow,
            // while the remaining digits are still consumed as part of the same number.
            if (value < (1LL << 40))
                value = value * 10 + (line[pos] - '0');
            ++pos;
        }
        values[read++] = negative ? -value : value;
    }
    return read;
}

// Keeps the low 16 bits and reads them as signed: 65535 becomes -1 and 40000 becomes -25536.
float low16(long long v) { return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF))); }

} // namespace

std::optional<HoFontDescription> readFontDescription(std::string_view text, const char* name) {
    auto tell = [name](int line, const std::string& message) {
        HoAuthorReport::report(name ? name : "", line, message);
    };
    if (text.size() < 8 || text.substr(0, kSignature.size()) != kSignature) {
        tell(0, "is not a font description (its first line starts \"%ktext \")");
        return std::nullopt;
    }
    size_t pos = kSignature.size();
    // Takes the text up to the next CR or LF, then steps over the whole run of line breaks, so
    // CRLF counts as one break. False once the text is used up.
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size())
            return false;
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        line = text.substr(pos, end - pos);
        pos = end;
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
        // The position has already moved past the full line, so what is cut off here is dropped
        // and not read as another line.
        if (line.size() > 255)
            line = line.substr(0, 255);
        return true;
    };

    std::string_view line;
    long long header[3] = {};
    // The header is the rest of the signature's line: "%ktext 2 1 95" gives version 2, one page
    // and a glyph count of 95.
    if (!nextLine(line) || readIntegers(line, header, 3) != 3 || header[0] != 2) {
        tell(1, "has no version 2 header");
        return std::nullopt;
    }
    if (header[1] < 0 || header[1] > KTrueText::kMaxPages) {
        tell(1, "has " + std::to_string(header[1]) + " pages (at most " + std::to_string(KTrueText::kMaxPages) + ")");
        return std::nullopt;
    }
    HoFontDescription description;
    description.pageCount = static_cast<int>(header[1]);
    // The glyph count only sizes the reservation, capped so that a huge number can't claim memory;
    // the loop below reads glyph lines until the text ends.
    if (header[2] > 0)
        description.glyphs.reserve(static_cast<size_t>(std::min<long long>(header[2], 65536)));

    int lineNumber = 1;
    while (nextLine(line)) {
        ++lineNumber;
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        long long v[10] = {};
        if (readIntegers(line, v, 10) != 10) {
            tell(lineNumber, "the glyph line is incomplete, skipped");
            continue;
        }
        if (v[0] < 0 || v[0] > 0x10FFFF || v[7] < 0 || v[7] >= KTrueText::kMaxPages) {
            tell(lineNumber, "the glyph has a bad code point or page, skipped");
            continue;
        }
        uint32_t codePoint = static_cast<uint32_t>(v[0]);
        // Compared with the last accepted glyph, so a repeated code point is skipped too and the
        // first one stays.
        if (!description.glyphs.empty() && codePoint <= description.glyphs.back().codePoint) {
            tell(lineNumber, "the glyph is out of order, skipped");
            continue;
        }
        KGlyph glyph;
        glyph.codePoint = codePoint;
        glyph.left = low16(v[1]);
        glyph.top = low16(v[2]);
        glyph.right = low16(v[3]);
        glyph.bottom = low16(v[4]);
        glyph.advance = low16(v[5]);
        // Each accepted line overwrites the height; skipped lines never get here and leave it
        // alone.
        description.height = static_cast<int>(static_cast<int32_t>(v[6]));
        glyph.page = static_cast<int32_t>(v[7]);
        glyph.xOffset = static_cast<float>(static_cast<int32_t>(v[8]));
        glyph.yOffset = static_cast<float>(static_cast<int32_t>(v[9]));
        description.glyphs.push_back(glyph);
    }
    return description;
}

std::string nextFontPageName(std::string_view name) {
    size_t dot = name.rfind('.');
    size_t end = dot == std::string_view::npos ? name.size() : dot;
    // Walks back over the digits that touch the dot: in "font_1_0.tga" only the "0" is the number,
    // and the result is "font_1_1.tga".
    size_t start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    std::string result(name.substr(0, start));
    // No digits before the dot: "menu.tga" becomes "menu2.tga".
    if (start == end) {
        result += "2";
    } else {
        long number = 0;
        const char* first = name.data() + start;
        const char* last = name.data() + end;
        auto [stop, error] = std::from_chars(first, last, number);
        if (error != std::errc() || stop != last || number == std::numeric_limits<long>::max())
            return {}; // a page number past what a long holds
        // Leading zeros are not kept: "page_09.tga" becomes "page_10.tga".
        result += std::to_string(number + 1);
    }
    result += name.substr(end);
    if (result.size() >= 260)
        return {};
    return result;
}
