/*
 * Changes one dimension of the base size per step: width out, height out, width back, height back.
 * The size at construction is the rest size that both directions are measured against.
 */
#include "SceneObjects/Effects/Transform/HoEffectWobble.h"

#include "SceneObjects/Element/ESceneElement.h"

HoEffectWobble::HoEffectWobble(ESceneElement* target, float step, float extent)
    : HoEffect(target, kEffectWobble), stepSize(step), range(extent) {
    if (element) {
        restWidth = element->baseWidth;
        restHeight = element->baseHeight;
    }
}

void HoEffectWobble::step() {
    if (!element || rawNumber(element->a) == 0)
        return;
    float& width = element->baseWidth;
    float& height = element->baseHeight;
    if (!shrinking) {
        // The limit is tested before growing, so the last step may pass it: rest 100, range 5 and
        // step 2 reach 106.
        if (width < restWidth + range)
            width += stepSize;
        else if (height < restHeight + range)
            height += stepSize;
        else
            shrinking = true;
    } else {
        if (width > restWidth)
            width -= stepSize;
        else if (height > restHeight)
            height -= stepSize;
        else
            shrinking = false;
    }
    element->markDirty();
}
