/*
 * Decodes UTF-8 one code point at a time and re-encodes it as single bytes, UTF-16 in either byte
 * order, or UTF-32. Malformed input does not stop a conversion: each bad byte becomes a
 * replacement character and decoding resumes at the next byte.
 */
#include "Core/EUtf8.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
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
    // Above 0xFFFF the remaining 20 bits are split over a surrogate pair: U+1F600 leaves 0xF600,
    // which gives 0xD83D and 0xDE00.
    c -= 0x10000;
    appendUnit16(out, 0xD800 + (c >> 10), swapped);
    appendUnit16(out, 0xDC00 + (c & 0x3FF), swapped);
}

void appendUtf32(std::string& out, char32_t c) {
    for (int shift = 0; shift < 32; shift += 8)
        out += char((c >> shift) & 0xFF);
}

} // namespace

// Moves text past what it read, except at the terminating zero, where it returns 0 and stays put.
// A failed sequence moves it by one byte only, so a valid character right after a broken lead byte
// is still found. For example, C3 A9 gives (3 << 6) | 0x29 = 0xE9.
char32_t decodeUtf8(const char*& text) {
    auto byte = [&](int i) { return static_cast<unsigned char>(text[i]); };
    unsigned lead = byte(0);
    if (lead == 0)
        return 0;
    int length;
    char32_t c;
    if (lead < 0x80) {
        ++text;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        ++text;
        return kReplacement;
    }
    // Each continuation byte is checked before the next is read: a zero stops the sequence.
    for (int i = 1; i < length; ++i) {
        unsigned next = byte(i);
        if ((next & 0xC0) != 0x80) {
            ++text;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, values beyond Unicode and encoded surrogates: E0 80 80 decodes to 0,
    // below the 0x800 that three bytes must reach.
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++text;
        return kReplacement;
    }
    text += length;
    return c;
}

std::string convertFromUtf8(const char* text, int encoding) {
    std::string out;
    if (!text || encoding < kEncodingAnsi || encoding > kEncodingUtf32)
        return out;
    // UTF-8 is passed through as it is, without validation or the code point limit.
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
