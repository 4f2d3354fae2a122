#pragma once

#include "Core/Base/Containers/EArray.h"

#include <cstdint>

class HoFontList;
class HoResourceManager;

// Turns "data/texts/fonts.cfg" into the engine's numbered fonts. Each word of the file defines
// the next font number: "Name=size" or "Name" (size 10), an optional "/spacing" suffix, and
// "=n" aliases that reuse font n's files with their own line spacing.
class HoFontGenerator {
public:
    struct FontData {
        const char* fontName = nullptr; // interned
        int16_t size = 10;
        int16_t lineSpacing = 0;
        int16_t index = 0;
        int16_t fileIndex = -1; // the font whose description and pages it loads; -1 for its own
    };
    struct MapedFont {
        int16_t index = 0;
        int16_t target = 0;
        int16_t lineSpacing = 0;
    };

    HoFontGenerator() = default;
    ~HoFontGenerator();
    HoFontGenerator(const HoFontGenerator&) = delete;
    HoFontGenerator& operator=(const HoFontGenerator&) = delete;

    // Reads the words of a font list (text is modified while reading).
    void parse(char* text);
    // Reads "data/texts/fonts.cfg", then makes every font's resource and stores it in the list.
    void generate(HoResourceManager& manager, int textureFormat, HoFontList& fonts);

    const EArray<FontData*>& fonts() const { return fonts_; }

private:
    EArray<FontData*> fonts_;
};
