/*
 * Cuts words in layers: lines_ gives a line, tokens_ cuts it at blanks, and next cuts each token
 * at its braces in place. That cut is a zero written into the token and undone by the following
 * call, so a word lasts only until then.
 */
#include "Core/Base/Text/EWordReader.h"

#include <cstring>

void EWordReader::setText(const char* text) {
    lines_.setText(text);
    tokens_.setText(nullptr);
    word_ = nullptr;
    split_ = nullptr;
    saved_ = 0;
    needLine_ = true;
}

bool EWordReader::next() {
    word_ = nullptr;
    char* start;
    if (split_) {
        *split_ = saved_;
        start = split_;
        split_ = nullptr;
    } else {
        if (needLine_) {
            if (!lines_.readLine())
                return false;
            tokens_.setText(lines_.line());
            needLine_ = false;
        }
        if (!tokens_.next()) {
            needLine_ = true;
            return true;
        }
        start = tokens_.tokenData();
    }
    word_ = start;
    char* brace = std::strpbrk(start, "{}");
    if (!brace)
        return true;
    // A brace first is a word of its own; otherwise the word ends before it.
    char* at = brace == start ? brace + 1 : brace;
    // "a{b" comes out as "a", "{" and "b".
    if (*at) {
        saved_ = *at;
        *at = 0;
        split_ = at;
    }
    return true;
}
