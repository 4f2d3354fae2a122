/*
 * Fills the element's quad with colours set at its corners, using a small white texture that
 * leaves them unchanged. The constructor builds the texture and the corner colours, step()
 * refreshes the quad, and render() draws it through the shared batch.
 */
#include "SceneObjects/Effects/Drawn/HoEffectGradient.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>

HoEffectGradient::HoEffectGradient(ESceneElement* target, const float top[4], const float bottom[4])
    : HoEffect(target, kEffectGradient) {
    duration = kEffectEndless;
    rendersElement = true;
    if (!element)
        return;
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    graphic_ = std::make_unique<KGraphic>();
    graphic_->makePictureFromArray(white, 2, 2, true);
    texture_ = std::make_unique<HoTexture>();
    // Only lent to the wrapper; graphic_ remains the owner, so the destructor has to detach it
    // again.
    texture_->graphic = graphic_.get();
    texture_->width = texture_->height = 2;
    for (int corner = 0; corner < 4; ++corner)
        std::copy(corner < 2 ? top : bottom, (corner < 2 ? top : bottom) + 4, colors + corner * 4);
}

HoEffectGradient::~HoEffectGradient() {
    HoQuadBatch::instance().forgetGraphic(graphic_.get());
    if (texture_)
        texture_->graphic = nullptr; // the graphic is this effect's, not the wrapper's
}

void HoEffectGradient::step() {
    HoEffect::step();
    if (element)
        element->transform.getQuad(quad);
}

void HoEffectGradient::render(float) {
    // There is no texture when the effect was made without an element.
    if (!texture_)
        return;
    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.setBatchTexture(texture_.get(), 0);
    const float corners[8] = {source[0], source[1], source[2], source[1], source[2], source[3], source[0], source[3]};
    batch.drawColoredQuad(corners, quad, colors);
    batch.flushBatch();
}
