/*
 * Draws text through a face while cancelling the view's global scale, so that glyph size and text
 * position are handled apart. Apart from the quad, which stays outside this path, an operation
 * calls pushUnscale, sets the face's colour, draws at positions from mapX and mapY, and hands
 * pushUnscale's result to popUnscale. The two calls must be paired, because popUnscale removes
 * exactly the transforms that were pushed.
 */
#include "Core/Text/HoTextDrawing.h"

#include "Core/Base/Text/ENumbers.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Text/KTrueText.h"

#include <algorithm>
#include <string_view>

namespace {

void useColor(KTrueText* face, HoTextColor c) { face->setColor(c.r, c.g, c.b, c.a); }

float rounded(float v) { return static_cast<float>(roundToInt(v)); }

} // namespace

void HoTextDrawing::applyClip() {
    if (view_.clipActive)
        KRenderer::setClipRect(true, view_.clip[0], view_.clip[1], view_.clip[2], view_.clip[3]);
}

bool HoTextDrawing::pushUnscale() {
    // Scale 1 needs no change, and 0 would be divided by below.
    if (view_.globalScale == 1 || view_.globalScale == 0)
        return false;
    // Scales by the inverse about the pivot. With scale 2 and pivot 400, x 500 is mapped to 600,
    // this transform brings it back to 500, and the global scale outside it puts it at 600 again.
    KRenderer::pushTranslation(view_.pivotX, view_.pivotY);
    KRenderer::pushScale(1 / view_.globalScale, 1 / view_.globalScale);
    KRenderer::pushTranslation(-view_.pivotX, -view_.pivotY);
    applyClip();
    return true;
}

void HoTextDrawing::popUnscale(bool pushed) {
    if (!pushed)
        return;
    // One pop for each of the three pushes; then the clip is set again under the restored
    // transform.
    for (int i = 0; i < 3; ++i)
        KRenderer::popTransform();
    applyClip();
}

void HoTextDrawing::drawText(KTrueText* face, const char* text, float x, float y, HoTextColor color) {
    if (!face || !text || color.a <= 0)
        return;
    bool pushed = pushUnscale();
    useColor(face, color);
    face->drawStringFromLeft(text, rounded(mapX(x)), rounded(mapY(y)));
    popUnscale(pushed);
}

void HoTextDrawing::drawOutlinedText(KTrueText* face, const char* text, float x, float y, int mode,
                                     HoTextColor outline, HoTextColor color) {
    if (!face || !text)
        return;
    bool pushed = pushUnscale();
    float px = mapX(x), py = mapY(y);
    // The width is taken off after mapping because glyphs are not scaled with the view.
    if (mode == 2)
        px -= face->getStringWidth(text) * 0.5f;
    if (outline.a > 0) {
        useColor(face, outline);
        for (int dy : {-1, 1})
            for (int dx : {-1, 1})
                face->drawStringFromLeft(text, rounded(px + dx), rounded(py + dy));
    }
    if (color.a > 0) {
        useColor(face, color);
        face->drawStringFromLeft(text, rounded(px), rounded(py));
    }
    popUnscale(pushed);
}

void HoTextDrawing::drawOutlinedTextBox(KTrueText* face, std::string_view text, float x1, float x2, float y,
                                        HoTextColor outline, HoTextColor color, int outlineWidth, bool centered,
                                        float spacing) {
    if (!face)
        return;
    bool pushed = pushUnscale();
    useColor(face, color);
    const float outlineColor[4] = {outline.r, outline.g, outline.b, outline.a};
    face->drawMultilineOutlined(text, mapX(x1), mapX(x2), mapY(y), centered, spacing, outlineWidth, outlineColor);
    popUnscale(pushed);
}

void HoTextDrawing::drawCenteredTextBox(KTrueText* face, std::string_view text, float x1, float x2, float y,
                                        HoTextColor outline, HoTextColor color, int outlineWidth, bool centered,
                                        float spacing) {
    if (!face)
        return;
    // A box 40 high centred on y 300 starts at 280.
    float height = face->getMultilineHeight(text, x1, x2, spacing);
    drawOutlinedTextBox(face, text, x1, x2, y - height * 0.5f, outline, color, outlineWidth, centered, spacing);
}

void HoTextDrawing::drawTextInQuad(KTrueText* face, const char* text, const float corners[8], HoTextColor color,
                                   float spacing) {
    if (!face || !text || color.a <= 0)
        return;
    // The corners are passed on unmapped and no transform is pushed, so the text takes the current
    // scale with its area.
    useColor(face, color);
    face->drawInQuad(text, corners, spacing);
}

void HoTextDrawing::drawEditText(KTrueText* face, const char* text, float x, float y, float spacing,
                                 HoTextColor color, const std::function<void(int, float, float)>& callback) {
    if (!face || !text)
        return;
    bool pushed = pushUnscale();
    useColor(face, color);
    face->drawWithCallback(text, mapX(x), mapY(y), spacing, callback);
    popUnscale(pushed);
}
