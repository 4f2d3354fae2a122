/*
 * Stores a setting's text together with its float and integer readings, parsed once when the text
 * is set. Short texts sit in a buffer inside the object and longer ones in a string.
 */
#include "Core/Resources/HoConfigurationValue.h"

#include "Core/Base/Text/ENumbers.h"

#include <cstring>

void HoConfigurationValue::store(const char* text, size_t length) {
    // Strictly less, because the closing zero needs one more byte of the buffer.
    if (length < kInlineSize) {
        std::memcpy(inlineText, text, length);
        inlineText[length] = '\0';
        textPointer = nullptr;
        longText_.clear();
    } else {
        inlineText[0] = '\0';
        longText_.assign(text, length);
        // Taken after the assign, which may move the string's memory.
        textPointer = longText_.c_str();
    }
}

void HoConfigurationValue::setText(const char* text) {
    if (!text)
        text = "";
    store(text, std::strlen(text));
    number = parseFastFloat(text);
    integer = parseFastInt(text);
}

void HoConfigurationValue::setLoadedText(const char* text, size_t length) {
    store(text, length);
    number = parseFastFloat(inlineText);
    integer = parseFastInt(inlineText);
}
