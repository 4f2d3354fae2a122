/*
 * Shows a rectangle of a graphic that is filled at run time rather than loaded from a file. The
 * graphic exists from construction on, goes with release and is made anew by acquire; between the
 * two, draw does nothing.
 */
#include "SceneObjects/Renderables/HoCustomImage.h"

#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Element/ESceneElement.h"

HoCustomImage::HoCustomImage() : HoRenderable(kRenderableCustomImage), graphic(std::make_unique<KGraphic>()) {}

HoCustomImage::~HoCustomImage() = default;

void HoCustomImage::getFrameRect(int32_t, float rect[4]) {
    rect[0] = rect[1] = 0;
    rect[2] = width;
    rect[3] = height;
}

bool HoCustomImage::getLoopTime(int32_t, int32_t& wrapped) {
    wrapped = 0;
    return false;
}

void HoCustomImage::acquire() {
    // A graphic still held is kept, so acquiring twice does not lose what was rendered into it.
    if (!graphic)
        graphic = std::make_unique<KGraphic>();
}

void HoCustomImage::release() { graphic.reset(); }

void HoCustomImage::draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) {
    if (!graphic)
        return;
    if (element)
        graphic->setColor(EValue::readNumber(&element->r), EValue::readNumber(&element->g),
                          EValue::readNumber(&element->b), alpha);
    float moved[8];
    // Corners are stored as x, y pairs: with sourceX 10 and sourceY 20, the corner (0, 0) reads
    // from (10, 20).
    for (int i = 0; i < 8; i += 2) {
        moved[i] = source[i] + sourceX;
        moved[i + 1] = source[i + 1] + sourceY;
    }
    graphic->drawQuad(moved, destination);
}
