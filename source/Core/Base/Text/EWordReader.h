#pragma once

#include "Core/Base/Text/ELineReader.h"
#include "Core/Base/Text/ETokenReader.h"

// Cuts script text into words: blank-separated tokens, with every '{' and '}' a word of its
// own, and a null word at the end of each line.
class EWordReader {
public:
    explicit EWordReader(const char* text = nullptr) { setText(text); }

    void setText(const char* text);

    // False at the end of the text; otherwise true with word() set, or null at a line's end.
    bool next();
    const char* word() const { return word_; }
    // The number of the line the current word stands on.
    int lineNumber() const { return lines_.lineCount(); }

private:
    ELineReader lines_;
    ETokenReader tokens_{' '};
    const char* word_ = nullptr;
    char* split_ = nullptr;
    char saved_ = 0;
    bool needLine_ = true;
};
