/*
 * Keeps the engine's fonts in an array indexed by font number. The generator reads the font list
 * and stores each font back through set; every look-up then goes through font, so faces,
 * references and author messages share one numbering.
 */
#include "Core/Text/HoFontList.h"

#include "Core/Text/HoFont.h"
#include "Core/Text/HoFontGenerator.h"
#include "Core/Resources/HoResourceManager.h"

void HoFontList::generate(int textureFormat, bool usesAtlas) {
    usesAtlas_ = usesAtlas;
    HoFontGenerator generator;
    generator.generate(manager_, textureFormat, *this);
}

HoFont* HoFontList::font(int number) const {
    if (number == 0)
        number = 1;
    return fonts_.get(number);
}

std::string HoFontList::unlistedFont(int number, const std::string& user) const {
    if (count() == 0 || font(number))
        return {};
    return "font " + std::to_string(number) + " of " + user + " is not among the " + std::to_string(count() - 1) +
           " fonts data/texts/fonts.cfg lists: its text is not drawn";
}

KTrueText* HoFontList::getFont(int number) const {
    HoFont* f = font(number);
    return f ? f->face.get() : nullptr;
}

void HoFontList::useFont(int number, bool acquire) {
    HoFont* f = font(number);
    if (!f)
        return;
    if (acquire)
        manager_.addRef(f);
    else
        manager_.release(f);
}

void HoFontList::set(int number, HoFont* font) {
    if (number < 0)
        return;
    // Gaps are filled with null: storing font 3 in an empty list makes four entries, 0 to 2 of
    // them null.
    while (fonts_.count() <= number)
        fonts_.append(nullptr);
    fonts_[number] = font;
}
