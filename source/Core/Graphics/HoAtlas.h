#pragma once

#include "Core/Base/Containers/EArray.h"

#include <string>
#include <vector>

class HoAtlas;
class HoResourceManager;
class HoTexture;

// One sprite of an atlas: where its trimmed image sits on which page, and the margins that the
// packer cut away (in page pixels).
struct HoAtlasTextureInfo {
    const char* name = nullptr; // interned image path
    int x = 0;
    int y = 0;
    int fullWidth = 0;  // untrimmed size: trimmed size plus the margins
    int fullHeight = 0;
    int page = 0;       // 1-based
    int trimTop = 0;
    int trimBottom = 0;
    int trimLeft = 0;
    int trimRight = 0;
    HoAtlas* atlas = nullptr;
};

// Page file formats; the code's text is the page file's extension.
enum HoPageFormat : int {
    kPageDds = 0,
    kPagePvr = 1,
    kPagePng = 2,
    kPagePkm = 3,
    kPageTga = 4,
    kPageJpg = 5,
    kPageBid = 6,
};

// One atlas description ("data/atlas/<name>.map"): its sprites in file order and its page
// textures, page 1 first.
class HoAtlas : public EArray<HoAtlasTextureInfo*> {
public:
    static constexpr int kMaxPages = 99; // page names carry two digits

    explicit HoAtlas(const char* name);
    ~HoAtlas();
    HoAtlas(const HoAtlas&) = delete;
    HoAtlas& operator=(const HoAtlas&) = delete;

    // Parses a description: lines of key=value, "pages", "scale", "format", or a sprite line
    // "x,y,w,h,page[:left,top,right,bottom]". Bad sprite lines and pages out of range are refused
    // with a log line. `source` names the file in those lines.
    void parse(const char* text, const char* source);
    // Reads "data/atlas/<name>.map"; false when it cannot be read.
    bool loadDescription();
    // The page textures "data/atlas/<name>_NN.<format>" (not loaded).
    void makePages(HoResourceManager& manager);

    static const char* formatText(int format);
    // Format code of a name, or -1 for none of the seven.
    static int formatCode(const char* text);

    const char* name;
    int pageCount = 0;
    std::vector<int> pageFormats;
    float scale = 1.0f;
    EArray<HoTexture*> pages;

private:
    void addSprite(const char* key, const char* value, const char* source, int lineNumber);
};
