/*
 * Decodes UTF-8 one code point at a time and writes it in the chosen encoding. convertFromUtf8
 * runs the loop: decodeUtf8 moves the text pointer on and an append helper adds the bytes, in an
 * order set by shifts, not by the machine.
 */
#include "Core/Base/Text/EUtf8.h"

#include "Platform/System/KUtf8.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr int kMaxCodePoints = 1000000;

void appendUnit16(std::string& out, uint32_t unit, bool swapped) {
    char low = char(unit & 0xFF), high = char((unit >> 8) & 0xFF);
    out += swapped ? high : low;
    out += swapped ? low : high;
}

void appendUtf16(std::string& out, char32_t c, bool swapped) {
    if (c < 0x10000) {
        appendUnit16(out, c, swapped);
        return;
    }
    // U+1F600 leaves 0xF600, whose upper part 0x3D and lower ten bits 0x200 give the pair D83D
    // DE00.
    c -= 0x10000;
    appendUnit16(out, 0xD800 + (c >> 10), swapped);
    appendUnit16(out, 0xDC00 + (c & 0x3FF), swapped);
}

void appendUtf32(std::string& out, char32_t c) {
    for (int shift = 0; shift < 32; shift += 8)
        out += char((c >> shift) & 0xFF);
}

} // namespace

char32_t decodeUtf8(const char*& text) {
    // Leaves the pointer on the zero, so further calls keep returning 0.
    if (*text == 0)
        return 0;
    // At most one sequence's bytes, never past the terminating zero.
    size_t pos = 0;
    const char32_t c = decodeUtf8At(std::string_view(text, strnlen(text, 4)), pos);
    text += pos;
    return c;
}

std::string convertFromUtf8(const char* text, int encoding) {
    std::string out;
    if (!text || encoding < kEncodingAnsi || encoding > kEncodingUtf32)
        return out;
    // Copied without decoding, so malformed bytes stay and the code point limit does not apply.
    if (encoding == kEncodingUtf8)
        return text;
    for (int count = 0; count < kMaxCodePoints; ++count) {
        char32_t c = decodeUtf8(text);
        if (c == 0)
            break;
        switch (encoding) {
        case kEncodingAnsi:
            out += c > 255 ? '?' : char(c);
            break;
        case kEncodingUtf16:
        case kEncodingUcs2:
            appendUtf16(out, c, false);
            break;
        case kEncodingUtf16Swapped:
            appendUtf16(out, c, true);
            break;
        case kEncodingUtf32:
            appendUtf32(out, c);
            break;
        }
    }
    return out;
}
