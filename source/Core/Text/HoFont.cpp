/*
 * Builds the text face of a font resource. Loading makes a fresh KTrueText and fills it from the
 * description at path, glyphs first and then the page images. The font's pagePath and lineSpacing
 * are read during the load, so they must be set before it; with a null pagePath no glyphs or pages
 * are loaded.
 */
#include "Core/Text/HoFont.h"

#include "Core/Resources/EFileBuffer.h"
#include "Core/Text/HoFontDescription.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoLock.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Text/KTrueText.h"

#include <mutex>
#include <string>

HoFont::HoFont() = default;
// Defined here because deleting the face needs the complete KTrueText, which the header only
// declares.
HoFont::~HoFont() = default;

HoFont* HoResourceManager::getFontResource(const char* name) {
    return getResource<HoFont>(name, kResourceFont);
}

void HoFont::load(HoResourceManager&) {
    face = std::make_unique<KTrueText>();
    loadFontDescription(*face, path, pagePath);
    face->setLineSpacing(lineSpacing);
}

void HoFont::unload(HoResourceManager&) { face.reset(); }

void HoFont::release() { face.reset(); }

bool loadFontDescription(KTrueText& face, const char* descriptionPath, const char* firstPagePath) {
    if (!descriptionPath || !firstPagePath)
        return false;
    EFileBuffer file;
    if (!file.loadText(descriptionPath)) {
        HoAuthorReport::report(descriptionPath, 0, "the font file cannot be read");
        return false;
    }
    auto description = readFontDescription(std::string_view(file.text(), static_cast<size_t>(file.size)), descriptionPath);
    if (!description)
        return false;
    face.setGlyphs(std::move(description->glyphs), description->height);
    std::string page = firstPagePath;
    // With three pages and a first page "font_1_0.tga", pages 0 to 2 come from "font_1_0.tga",
    // "font_1_1.tga" and "font_1_2.tga".
    for (int i = 0; i < description->pageCount; ++i) {
        if (i > 0)
            page = nextFontPageName(page);
        if (page.empty() || !face.loadPage(i, page)) {
            if (!page.empty() && !KResource::exists(page))
                HoAuthorReport::report(descriptionPath, 0, "font page " + page + " does not exist");
            return false;
        }
    }
    return true;
}
