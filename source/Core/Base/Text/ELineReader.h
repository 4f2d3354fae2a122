#pragma once

#include <cstddef>
#include <string>

// Cuts a text into lines: CR, LF and CR LF each end a line; an empty line is a line; a last
// line without a break is returned. Lines longer than kMaxLine characters are cut and the
// rest of that physical line is skipped. The text ends at its first zero byte.
class ELineReader {
public:
    static constexpr size_t kMaxLine = 16384;

    ELineReader() = default;
    explicit ELineReader(const char* text) { setText(text); }

    // Keeps a copy of text (null allowed: no lines) and starts from its beginning.
    void setText(const char* text);

    // The next line into line(); false at the end of the text.
    bool readLine();

    const char* line() const { return line_.c_str(); }
    // Lines returned so far (the number of the current line).
    int lineCount() const { return lineCount_; }

private:
    std::string text_;
    bool hasText_ = false;
    size_t position_ = 0;
    char previous_ = 0;
    std::string line_;
    int lineCount_ = 0;
};
