/*
 * Draws one tinted quad by setting the batch's texture and colour first and then handing the
 * corners to the texture.
 */
#include "Game/Content/HoQuadDrawing.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"

void drawTexturedQuad(HoTexture* texture, const float* source, const float quad[8], float r, float g, float b,
                      float a) {
    if (!texture || !texture->graphic || texture->width <= 0 || texture->height <= 0)
        return;
    // Same corner order as quad: a 64 by 32 texture gives (0,0), (64,0), (64,32), (0,32).
    const float whole[8] = {0, 0, texture->width, 0, texture->width, texture->height, 0, texture->height};
    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.setBatchTexture(texture, 0);
    batch.setColor(r, g, b, a);
    texture->drawBatched(source ? source : whole, quad);
}
