#pragma once

#include "Core/Base/Containers/EArray.h"

#include <string>

class HoFont;
class HoResourceManager;
class KTrueText;

// The engine's fonts by number. Entry 0 stays empty: font 0 means font 1.
class HoFontList {
public:
    explicit HoFontList(HoResourceManager& manager) : manager_(manager) {}

    // Runs the font generator over "data/texts/fonts.cfg" with the game's texture format.
    void generate(int textureFormat, bool usesAtlas);

    // The face of a font, or null when the number is out of range or the font is not loaded.
    KTrueText* getFont(int number) const;
    // Takes (acquire) or drops a reference on a font; out-of-range numbers do nothing.
    void useFont(int number, bool acquire);

    HoFont* font(int number) const;
    // What its author is told when user (an element, a game.cfg key) names a font number that
    // fonts.cfg does not list; empty when it lists it, or lists no font at all (a game may
    // have none on purpose).
    std::string unlistedFont(int number, const std::string& user) const;
    void set(int number, HoFont* font);
    int count() const { return fonts_.count(); }
    bool usesAtlas() const { return usesAtlas_; }

private:
    HoResourceManager& manager_;
    EArray<HoFont*> fonts_;
    bool usesAtlas_ = true;
};
