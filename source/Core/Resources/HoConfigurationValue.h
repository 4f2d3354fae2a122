#pragma once

#include <cstdint>
#include <string>

// One key=value line of a configuration file, with its text read once as a float and as an
// integer so that readers pick the form they need. Readers use the fields directly.
class HoConfigurationValue {
public:
    static constexpr int kInlineSize = 32;

    const char* key = nullptr;          // interned; empty for a line without '=', null when added without key
    char inlineText[kInlineSize] = {};  // the text when shorter than kInlineSize, else empty
    const char* textPointer = nullptr;  // the text when it is kInlineSize characters or longer
    float number = 0.0f;
    int32_t integer = 0;
    int32_t line = 0;                   // the file's line it was read from; 0 when added

    const char* name() const { return key; }
    const char* text() const { return textPointer ? textPointer : inlineText; }

    // Stores text (copied, short texts inline) and reads number and integer from all of it.
    void setText(const char* text);
    // Stores text as a load does: the readings come from the inline text only, so a text of
    // kInlineSize characters or more reads as 0.
    void setLoadedText(const char* text, size_t length);

private:
    void store(const char* text, size_t length);
    std::string longText_; // owns what textPointer points at
};
