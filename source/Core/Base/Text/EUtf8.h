#pragma once

#include <string>

// The kit's text encodings.
enum ETextEncoding {
    kEncodingAnsi = 0,     // one byte a character; above 255 becomes '?'
    kEncodingUtf8 = 1,
    kEncodingUtf16 = 2,    // little-endian units, surrogate pairs above 0xFFFF
    kEncodingUcs2 = 3,     // written as UTF-16 too
    kEncodingUtf16Swapped = 4,
    kEncodingUtf32 = 5,    // little-endian 32-bit code points
};

// The next code point of a UTF-8 text, advancing text past it; 0 at the terminating zero
// (which is not passed). Malformed, truncated, overlong and surrogate sequences give U+FFFD
// and advance one byte, so garbage never reads past the zero.
char32_t decodeUtf8(const char*& text);

// text re-encoded in encoding, as the bytes of its units without a closing zero unit. At most
// 1,000,000 code points are converted. UTF-8 comes back unchanged; null text and unknown
// encodings give an empty result.
std::string convertFromUtf8(const char* text, int encoding);
