/*
 * Reads the numbered font list from fonts.cfg and registers a font resource for each entry.
 * Parsing collects fonts and aliases in one pass and resolves the aliases afterwards; generating
 * then derives the file names from the entry numbers and fills in the fonts. The generator owns
 * its parsed entries and deletes them at the end.
 */
#include "Core/Text/HoFontGenerator.h"

#include "Core/Resources/EFileBuffer.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Text/EWordReader.h"
#include "Core/Text/HoFont.h"
#include "Core/Text/HoFontList.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Empty text is refused as well, so a bare "=" makes no alias and "Main=" falls back to size 10.
bool allDigits(const char* text) {
    if (!*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

const char* pageExtension(int textureFormat) {
    switch (textureFormat) {
    case 0:
        return "dds";
    case 2:
        return "png";
    default:
        return "tga";
    }
}

} // namespace

HoFontGenerator::~HoFontGenerator() { fonts_.deleteAll(); }

// Cuts the words apart in place, so the text must be writable. "Main=24/3" is a font of size 24
// with line spacing 3, and "=1/5" is an alias of font 1 with spacing 5.
void HoFontGenerator::parse(char* text) {
    std::vector<MapedFont> aliases;
    int16_t number = 0;
    EWordReader words(text);
    while (words.next()) {
        char* word = const_cast<char*>(words.word());
        if (!word || word[0] == ';')
            continue;
        // The spacing is cut off first, so that the digit checks below see only the size or the
        // alias target.
        int16_t spacing = 0;
        if (char* slash = std::strchr(word, '/')) {
            spacing = static_cast<int16_t>(parseFastInt(slash + 1));
            *slash = 0;
        }
        if (word[0] == '=') {
            if (allDigits(word + 1)) {
                // Fonts and aliases share one numbering, in the order of their words; a malformed
                // alias uses up no number.
                ++number;
                aliases.push_back({number, static_cast<int16_t>(parseFastInt(word + 1)), spacing});
            }
            continue;
        }
        ++number;
        auto* data = new FontData;
        data->lineSpacing = spacing;
        data->index = number;
        if (char* equals = std::strchr(word, '=')) {
            *equals = 0;
            data->size = allDigits(equals + 1) ? static_cast<int16_t>(parseFastInt(equals + 1)) : 10;
        }
        data->fontName = gameNames().intern(word);
        fonts_.append(data);
    }
    // Runs after all fonts are known, so an alias may point to a font listed later. An alias of an
    // alias works only when its target comes earlier, since entries are appended as they resolve.
    for (const MapedFont& alias : aliases) {
        for (int i = 0; i < fonts_.count(); ++i) {
            const FontData* target = fonts_[i];
            if (target->index != alias.target)
                continue;
            auto* data = new FontData(*target);
            data->index = alias.index;
            // An alias of an alias loads the files of the font that really has them.
            data->fileIndex = target->fileIndex >= 0 ? target->fileIndex : target->index;
            // Zero means no spacing of its own: after "=1/5" as font 3, "=3" as font 4 also gets
            // 5.
            data->lineSpacing = alias.lineSpacing ? alias.lineSpacing : target->lineSpacing;
            fonts_.append(data);
        }
    }
}

void HoFontGenerator::generate(HoResourceManager& manager, int textureFormat, HoFontList& fonts) {
    EFileBuffer file;
    if (file.loadText("data/texts/fonts.cfg"))
        parse(file.data.get());
    const char* extension = pageExtension(textureFormat);
    for (const FontData* data : fonts_) {
        int files = data->fileIndex >= 0 ? data->fileIndex : data->index;
        std::string description = "data/texts/font_" + std::to_string(files) + ".ktext";
        // For files number 3 and format 2 this is "data/texts/font_3_0.png"; later page names are
        // counted up from the 0.
        std::string page = "data/texts/font_" + std::to_string(files) + "_0." + extension;
        // A missing file is never loaded: the font would draw nothing.
        if (!KResource::exists(description))
            HoAuthorReport::report("data/texts/fonts.cfg", 0,
                                   "font " + std::to_string(data->index) + " has no file " + description);
        // An alias is a font of its own (its own line spacing) over its target's files.
        HoFont* font = data->fileIndex >= 0 ? manager.createResource<HoFont>(description.c_str(), kResourceFont)
                                            : manager.getFontResource(description.c_str());
        if (!font)
            continue;
        font->size = data->size;
        font->fontName = data->fontName;
        // Interned because the font keeps only a pointer, and this string ends with the loop pass.
        font->pagePath = gameNames().intern(page.c_str());
        font->lineSpacing = data->lineSpacing;
        font->usesAtlas = fonts.usesAtlas();
        fonts.set(data->index, font);
    }
}
