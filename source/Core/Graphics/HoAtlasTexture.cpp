/*
 * Draws a sprite packed into a larger atlas page as if it were an image of its own. load() asks
 * the active HoAtlases for the sprite's record, takes a reference on its page texture and borrows
 * that page's graphic; unload() gives the reference back. drawBatched() has mapSourceRect() clip
 * the request to the trimmed image and shift it into page coordinates before the quad joins the
 * shared batch. The record belongs to the atlas list, so a sprite must be unloaded before that
 * list is cleared.
 */
#include "Core/Graphics/HoAtlasTexture.h"

#include "Core/Graphics/HoAtlas.h"
#include "Core/Graphics/HoAtlases.h"
#include "Core/Resources/HoLock.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"

#include <algorithm>
#include <mutex>

// Search and creation happen under one lock, so two threads cannot both miss the name and create
// it twice. A resource of another type under that name is not returned.
HoAtlasTexture* HoResourceManager::getAtlasTexture(const char* name) {
    std::lock_guard guard(HoLocks::resource());
    HoResource* found = findResource(name);
    if (found && found->typeId == kResourceAtlasTexture)
        return static_cast<HoAtlasTexture*>(found);
    return createResource<HoAtlasTexture>(name, kResourceAtlasTexture);
}

// Forgets the borrowed pointers and deletes nothing, since the graphic belongs to the page
// texture. The page reference is given back in unload(), which needs pageTexture still set.
void HoAtlasTexture::release() {
    graphic = nullptr;
    sprite = nullptr;
    pageTexture = nullptr;
}

void HoAtlasTexture::load(HoResourceManager& manager) {
    sprite = HoAtlases::active() ? HoAtlases::active()->findAtlasSprite(name) : nullptr;
    if (!sprite || !sprite->atlas)
        return;
    // Pages count from 1 and the array from 0, so page 1 is index 0. A number outside the array
    // ends the load with no page referenced.
    const int page = sprite->page - 1;
    pageTexture = page >= 0 && page < sprite->atlas->pages.count() ? sprite->atlas->pages[page] : nullptr;
    if (!pageTexture)
        return;
    // The graphic pointer is copied only once, so the reference is taken before it is read.
    manager.addRef(pageTexture);
    graphic = pageTexture->graphic;
    pageX = sprite->x;
    pageY = sprite->y;
    width = float(sprite->fullWidth);
    height = float(sprite->fullHeight);
}

void HoAtlasTexture::unload(HoResourceManager& manager) {
    if (sprite && sprite->page < 1)
        KLog::print("No AtlasInfo for texture: %s", name);
    else if (pageTexture)
        manager.release(pageTexture);
    sprite = nullptr;
    pageTexture = nullptr;
    graphic = nullptr;
    pageX = pageY = 0;
    width = height = 0;
}

// Source (x1, y1, x2, y2) in untrimmed pixels is clipped to the trimmed area; the quad keeps the
// part of itself that the clipped source covers, its edges interpolated along the quad, so that
// scaled and rotated quads keep the margins in proportion.
bool HoAtlasTexture::mapSourceRect(float source[4], float quad[8]) {
    if (!sprite)
        return false;
    const float left = float(sprite->trimLeft), top = float(sprite->trimTop);
    const float right = float(sprite->fullWidth - sprite->trimRight);
    const float bottom = float(sprite->fullHeight - sprite->trimBottom);
    const float x1 = source[0], y1 = source[1], x2 = source[2], y2 = source[3];
    // Refusing empty and reversed rectangles also keeps the divisions below from dividing by zero.
    if (x2 < left || y2 < top || x1 > right || y1 > bottom || x2 <= x1 || y2 <= y1)
        return false;
    const float cx1 = std::max(x1, left), cy1 = std::max(y1, top);
    const float cx2 = std::min(x2, right), cy2 = std::min(y2, bottom);
    // Fractions of the source (and so of the quad) that stay.
    const float u0 = (cx1 - x1) / (x2 - x1), u1 = (cx2 - x1) / (x2 - x1);
    // Example across: full width 100, left margin 10, right margin 20 and source 0..100 clip to
    // 10..80, so u0 = 0.1 and u1 = 0.8. A quad from 200 to 400 shrinks to 220..360, and the source
    // becomes pageX..pageX + 70.
    const float v0 = (cy1 - y1) / (y2 - y1), v1 = (cy2 - y1) / (y2 - y1);
    float corners[8];
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        for (int axis = 0; axis < 2; ++axis) {
            const float topEdge = quad[0 + axis] + (quad[2 + axis] - quad[0 + axis]) * us[i];
            const float bottomEdge = quad[6 + axis] + (quad[4 + axis] - quad[6 + axis]) * us[i];
            corners[i * 2 + axis] = topEdge + (bottomEdge - topEdge) * vs[i];
        }
    }
    std::copy(corners, corners + 8, quad);
    source[0] = cx1 - left + float(pageX);
    source[1] = cy1 - top + float(pageY);
    source[2] = cx2 - left + float(pageX);
    source[3] = cy2 - top + float(pageY);
    return true;
}

void HoAtlasTexture::drawBatched(const float sourceQuad[8], const float quad[8]) {
    if (!graphic)
        return;
    // The source quad may be flipped: map its bounds, then put each corner back on its side.
    float rect[4] = {std::min({sourceQuad[0], sourceQuad[2], sourceQuad[4], sourceQuad[6]}),
                     std::min({sourceQuad[1], sourceQuad[3], sourceQuad[5], sourceQuad[7]}),
                     std::max({sourceQuad[0], sourceQuad[2], sourceQuad[4], sourceQuad[6]}),
                     std::max({sourceQuad[1], sourceQuad[3], sourceQuad[5], sourceQuad[7]})};
    // Kept because mapSourceRect() overwrites rect, while the corners below are compared with the
    // unclipped bounds.
    const float original[4] = {rect[0], rect[1], rect[2], rect[3]};
    float mapped[8];
    std::copy(quad, quad + 8, mapped);
    if (!mapSourceRect(rect, mapped))
        return;
    float source[8];
    for (int i = 0; i < 4; ++i) {
        source[i * 2] = sourceQuad[i * 2] <= original[0] ? rect[0] : rect[2];
        source[i * 2 + 1] = sourceQuad[i * 2 + 1] <= original[1] ? rect[1] : rect[3];
    }
    HoQuadBatch::instance().drawQuad(source, mapped);
}

void HoAtlasTexture::blit(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2) {
    if (graphic)
        graphic->stretchBlit(sx1 + float(pageX), sy1 + float(pageY), sx2 + float(pageX), sy2 + float(pageY), dx1, dy1,
                             dx2, dy2);
}
