#pragma once

#include "Core/Resources/HoResource.h"

#include <cstdint>
#include <memory>

class KTrueText;

// A numbered bitmap font: a %ktext description and its page images, loaded into a text face on
// first use. The resource name is the description's path.
class HoFont : public HoResource {
public:
    HoFont();
    ~HoFont() override;

    int getReloadMode(HoResourceManager&) override { return kReloadWhenChanged; }
    void load(HoResourceManager& manager) override;
    void unload(HoResourceManager& manager) override;
    void release() override;

    std::unique_ptr<KTrueText> face;
    const char* pagePath = nullptr; // interned; the first page image
    int16_t size = 10;
    int16_t lineSpacing = 0;
    const char* fontName = nullptr; // interned
    bool usesAtlas = true;
};

// Reads a %ktext description into the face and loads its pages: the first page path, then each
// next name in turn. False when the description is refused or a page fails (earlier pages stay).
bool loadFontDescription(KTrueText& face, const char* descriptionPath, const char* firstPagePath);
