#pragma once

#include <string_view>

// Prefix tests for names and paths; a null text starts with nothing.
inline bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
inline bool startsWith(const char* text, const char* prefix) {
    return text && std::string_view(text).starts_with(prefix);
}
