/*
 * Reads an atlas description of key=value lines into sprites and page settings, then fetches one
 * texture per page. loadDescription must come before makePages, which relies on the page count and
 * formats that parse stored. Bad lines are logged and left out while the rest still loads. The
 * sprites are allocated here and belong to the atlas.
 */
#include "Core/Graphics/HoAtlas.h"

#include "Core/Resources/EFileBuffer.h"
#include "Core/Base/Text/ELineReader.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/System/KLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The position in this list is the format code kept in pageFormats, so reordering the entries
// changes what stored codes mean.
const char* const kFormats[] = {"dds", "pvr", "png", "pkm", "tga", "jpg", "bid"};

// Hands take(index, field) the comma-separated fields of text in order, at most `most` of them.
template <class F>
void forEachField(std::string_view text, int most, F&& take) {
    // An empty text still yields one empty field, and a trailing comma yields an empty last one.
    // With "10,20" the second field ends at 5, start becomes 6 and the loop stops.
    size_t start = 0;
    for (int i = 0; i < most && start <= text.size(); ++i) {
        const size_t end = std::min(text.find(',', start), text.size());
        take(i, text.substr(start, end - start));
        start = end + 1;
    }
}

// Splits text at commas into `count` integers; missing ones read as 0.
void readIntegers(std::string_view text, int* out, int count) {
    std::fill(out, out + count, 0);
    // The number reader does not stop at a comma: each field is read on its own.
    forEachField(text, count, [&](int i, std::string_view field) { out[i] = parseFastInt(std::string(field).c_str()); });
}

} // namespace

HoAtlas::HoAtlas(const char* atlasName) : name(atlasName) {}

HoAtlas::~HoAtlas() { deleteAll(); }

const char* HoAtlas::formatText(int format) {
    return format >= 0 && format < int(std::size(kFormats)) ? kFormats[format] : "";
}

// The match is exact, including case. The -1 for an unknown text is what makePages later
// recognises as a page to leave empty.
int HoAtlas::formatCode(const char* text) {
    for (int i = 0; i < int(std::size(kFormats)); ++i)
        if (std::strcmp(text, kFormats[i]) == 0)
            return i;
    return -1;
}

// False means only that the file could not be loaded; refused lines inside it still give true.
bool HoAtlas::loadDescription() {
    const std::string file = std::string("data/atlas/") + (name ? name : "") + ".map";
    EFileBuffer buffer;
    if (!buffer.loadText(file))
        return false;
    parse(buffer.text(), file.c_str());
    return true;
}

void HoAtlas::parse(const char* text, const char* source) {
    ELineReader lines(text);
    while (lines.readLine()) {
        const char* line = lines.line();
        const char* equals = std::strchr(line, '=');
        if (!equals)
            continue;
        const std::string key(line, size_t(equals - line));
        const char* value = equals + 1;
        if (key == "pages") {
            const int pages = parseFastInt(value);
            // Checked before the count sizes pageFormats; a refused count leaves the earlier count
            // and formats in place.
            if (pages < 0 || pages > kMaxPages) {
                KLog::print("Atlas: %s line %d: page count %d refused", source, lines.lineCount(), pages);
                continue;
            }
            pageCount = pages;
            // Resets each page to the default, so a format line takes effect only after the pages
            // line.
            pageFormats.assign(size_t(pages), kPageDds);
        } else if (key == "scale") {
            scale = parseFastFloat(value);
        } else if (key == "format") {
            // Only the pages counted so far take a format.
            forEachField(value, pageCount, [&](int page, std::string_view field) {
                const std::string format(field);
                pageFormats[size_t(page)] = formatCode(format.c_str());
                if (pageFormats[size_t(page)] < 0)
                    KLog::print("Atlas: %s: page %d has the unknown format \"%s\"", source, page + 1, format.c_str());
            });
        } else {
            // Any other key is a sprite's name, which is why no sprite can be called pages, scale
            // or format.
            addSprite(key.c_str(), value, source, lines.lineCount());
        }
    }
    // Pages may be counted after the sprites; only now is every page number checkable.
    for (int i = count() - 1; i >= 0; --i) {
        HoAtlasTextureInfo* sprite = (*this)[i];
        if (sprite->page > pageCount) {
            KLog::print("Atlas: %s: sprite %s is on page %d of %d; refused", source, sprite->name, sprite->page,
                        pageCount);
            delete removeAt(i);
        }
    }
}

// The value reads x,y,w,h,page with an optional :left,top,right,bottom of trimmed margins.
// "10,20,30,40,1:2,3,4,5" gives a full size of 30 + 2 + 4 = 36 by 40 + 3 + 5 = 48.
void HoAtlas::addSprite(const char* key, const char* value, const char* source, int lineNumber) {
    int numbers[5];
    int trims[4] = {0, 0, 0, 0};
    const std::string_view text = value;
    const size_t colon = text.find(':');
    readIntegers(text.substr(0, colon), numbers, 5);
    if (colon != std::string_view::npos)
        readIntegers(text.substr(colon + 1), trims, 4);
    const int x = numbers[0], y = numbers[1], w = numbers[2], h = numbers[3], page = numbers[4];
    // Each value is bounded before any two are added, so the sums below cannot overflow.
    constexpr int kLimit = 1 << 20;
    const auto inRange = [](int v) { return v >= 0 && v <= kLimit; };
    // Pages count from 1, so a missing page field, read as 0, is refused here. The upper bound on
    // page waits for the end of parse.
    if (x < 0 || y < 0 || !inRange(w) || !inRange(h) || page < 1 || !inRange(trims[0]) ||
        !inRange(trims[1]) || !inRange(trims[2]) || !inRange(trims[3]) || trims[0] + trims[2] > kLimit ||
        trims[1] + trims[3] > kLimit) {
        KLog::print("Atlas: %s line %d: sprite %s \"%s\" refused", source, lineNumber, key, value);
        return;
    }
    auto* sprite = new HoAtlasTextureInfo;
    // The key's buffer lasts only for the current line of parse, so the sprite takes the interned
    // pointer.
    sprite->name = gameNames().intern(key);
    sprite->x = x;
    sprite->y = y;
    sprite->page = page;
    sprite->trimLeft = trims[0];
    sprite->trimTop = trims[1];
    sprite->trimRight = trims[2];
    sprite->trimBottom = trims[3];
    sprite->fullWidth = w + trims[0] + trims[2];
    sprite->fullHeight = h + trims[1] + trims[3];
    sprite->atlas = this;
    append(sprite);
}

// Rebuilds the list so that page n sits at index n - 1; a null entry keeps the later pages in
// their places.
void HoAtlas::makePages(HoResourceManager& manager) {
    pages.clear();
    for (int i = 1; i <= pageCount; ++i) {
        const int format = pageFormats[size_t(i - 1)];
        if (format < 0) {
            pages.append(nullptr); // a page without a known format stays empty
            continue;
        }
        char page[32];
        // Two digits at least: page 1 of an atlas named ui in format dds becomes
        // data/atlas/ui_01.dds.
        std::snprintf(page, sizeof page, "_%.2d.", i);
        const std::string file = std::string("data/atlas/") + name + page + formatText(format);
        pages.append(manager.getTexture(file.c_str(), false));
    }
}
