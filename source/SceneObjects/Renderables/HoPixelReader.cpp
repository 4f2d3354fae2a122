/*
 * Brings the pixels of a picture into memory, either from an image file or from the part of an
 * atlas page that a sprite occupies. readRenderablePixels finds the texture being shown and the
 * name to look it up by, then leaves the reading to readTexturePixels, which chooses the source by
 * resource type. A caller gets either a filled image and true, or false.
 */
#include "SceneObjects/Renderables/HoPixelReader.h"

#include "Core/Graphics/HoAtlas.h"
#include "Core/Graphics/HoAtlases.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoResource.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <algorithm>

namespace {

// The trimmed region of an atlas sprite copied out of its page.
bool readSpritePixels(const char* name, KImage& out) {
    HoAtlases* atlases = HoAtlases::active();
    const HoAtlasTextureInfo* sprite = atlases ? atlases->findAtlasSprite(name) : nullptr;
    if (!sprite || !sprite->atlas)
        return false;
    // Pages are numbered from 1: page 1 is pages[0], and page 0 becomes -1 and fails the range
    // test below.
    const int pageIndex = sprite->page - 1;
    const EArray<HoTexture*>& pages = sprite->atlas->pages;
    const HoTexture* pageTexture = pageIndex >= 0 && pageIndex < pages.count() ? pages[pageIndex] : nullptr;
    if (!pageTexture || !pageTexture->path)
        return false;
    KImage page;
    // The whole page is loaded for a single sprite, on every call, so the cost follows the page's
    // size and not the sprite's.
    if (!loadImageFile(pageTexture->path, page))
        return false;
    // Sizes and trims are bounded when the description is read; positions are not.
    const int width = sprite->fullWidth - sprite->trimLeft - sprite->trimRight;
    // A sprite 100 high, trimmed by 10 at the top and 5 at the bottom, has 85 rows on the page.
    const int height = sprite->fullHeight - sprite->trimTop - sprite->trimBottom;
    // The sums are made in 64 bits because a large position plus the size could overflow an int
    // and slip past the comparison.
    if (width <= 0 || height <= 0 || int64_t(sprite->x) + width > page.width ||
        int64_t(sprite->y) + height > page.height) {
        KLog::print("Pixels: sprite %s reaches outside its page %s; not read", name, pageTexture->path);
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row) {
        // Rows lie page.width pixels apart: on a page 256 wide, a sprite at x 4, y 2 starts at 2 *
        // 256 + 4 = 516.
        const uint32_t* from = page.pixels.data() + size_t(sprite->y + row) * size_t(page.width) + size_t(sprite->x);
        std::copy(from, from + width, out.pixels.begin() + ptrdiff_t(size_t(row) * size_t(width)));
    }
    return true;
}

} // namespace

bool readTexturePixels(int32_t type, const char* name, KImage& out) {
    // Emptied first, so that no failure leaves the caller's previous picture in out.
    out = KImage();
    if (!name)
        return false;
    bool read = false;
    if (type == kResourceAtlasTexture)
        read = readSpritePixels(name, out);
    else if (type == kResourceTexture)
        read = loadImageFile(name, out);
    // A read that succeeds but yields no pixels counts as a failure too.
    if (!read || out.empty()) {
        out = KImage();
        return false;
    }
    return true;
}

bool readRenderablePixels(HoRenderable* renderable, int& width, int& height, std::vector<uint32_t>& pixels) {
    HoTexture* texture = renderable ? renderable->getTexture() : nullptr;
    if (!texture)
        return false;
    KImage image;
    // A plain texture reads its own file (path), an atlas sprite its page by its name.
    const char* name = texture->typeId == kResourceTexture && texture->path ? texture->path : texture->name;
    if (!readTexturePixels(texture->typeId, name, image))
        return false;
    // The results are written only after a successful read; on false the caller's values are
    // unchanged.
    width = image.width;
    height = image.height;
    pixels = std::move(image.pixels);
    return true;
}
