#pragma once

#include <string>

// Cuts a text into tokens. Characters below a blank (taken as signed bytes, so 0x80..0xFF
// too) and the separator end a token; runs of them are skipped. Tokens longer than
// kMaxToken characters are cut. Callers change the separator freely between calls.
class ETokenReader {
public:
    static constexpr size_t kMaxToken = 1023;

    explicit ETokenReader(char separator = ' ') : separator_(separator) {}

    // Points the reader at text (not copied: it must outlive the reading; null allowed).
    void setText(const char* text);
    void setSeparator(char separator) { separator_ = separator; }
    char separator() const { return separator_; }

    // The next token into token(); false at the end of the text.
    bool next();
    const char* token() const { return token_.c_str(); }
    // The token's characters, for readers that split it in place.
    char* tokenData() { return token_.data(); }

    // parseFastInt of the next token, or fallback when there is none.
    int readInt(int fallback);
    // One or two ranges "a", "a b", "a b : c d", "a b : c", "a : c d", "a : c", scaled, into
    // out[0..3]; missing values repeat the ones before. No token leaves out unchanged.
    void readRange(float scale, float out[4]);
    // One or two colour components of 0..255 into out[0..1] as 0..1; one repeats.
    void readColorRange(float out[2]);

private:
    float nextNumber(float scale);

    char separator_;
    const char* text_ = nullptr;
    size_t position_ = 0;
    std::string token_;
};
