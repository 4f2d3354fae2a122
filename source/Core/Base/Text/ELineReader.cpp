/*
 * Walks a private copy of the text, keeping previous_ between calls so that a CR LF pair split
 * across two readLine calls ends one line.
 */
#include "Core/Base/Text/ELineReader.h"

void ELineReader::setText(const char* text) {
    hasText_ = text != nullptr;
    text_ = text ? text : "";
    position_ = 0;
    previous_ = 0;
    lineCount_ = 0;
    line_.clear();
    line_.reserve(256);
}

bool ELineReader::readLine() {
    line_.clear();
    if (!hasText_ || position_ >= text_.size())
        return false;
    while (position_ < text_.size()) {
        char c = text_[position_++];
        if (c == '\n' || c == '\r') {
            bool completesCrLf = c == '\n' && previous_ == '\r';
            previous_ = c;
            if (!completesCrLf) {
                ++lineCount_;
                return true;
            }
            continue;
        }
        if (line_.size() < kMaxLine)
            line_ += c;
        previous_ = c;
    }
    // For "a\r\n" the second call swallows the LF and arrives here with nothing to return.
    if (line_.empty())
        return false;
    ++lineCount_;
    return true;
}
