/*
 * Groups quads into batches by graphic and blend mode, ending the open batch whenever either one
 * changes.
 */
#include "Core/Graphics/HoQuadBatch.h"

#include "Core/Graphics/HoTexture.h"

HoQuadBatch& HoQuadBatch::instance() {
    static HoQuadBatch batch;
    return batch;
}

void HoQuadBatch::setBatchTexture(HoTexture* texture, int blendMode) {
    if (!texture || !texture->graphic)
        return;
    if (texture->graphic == graphic_ && blendMode == blendMode_ && batch_.isOpen())
        return;
    // Ended before the blend mode changes, so quads already added keep their own state.
    batch_.endBatch();
    graphic_ = texture->graphic;
    blendMode_ = blendMode;
    texture->setBlendMode(blendMode);
    batch_.beginBatch(graphic_);
}

void HoQuadBatch::flushBatch() {
    if (!graphic_)
        return;
    batch_.endBatch();
    graphic_ = nullptr;
}
