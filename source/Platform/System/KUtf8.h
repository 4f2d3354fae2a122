#pragma once

#include <cstddef>
#include <string_view>

// The code point at text[pos], advancing pos past it. Malformed, truncated, overlong and
// surrogate sequences give U+FFFD and advance one byte, so garbage never reads past the end.
char32_t decodeUtf8At(std::string_view text, size_t& pos);
