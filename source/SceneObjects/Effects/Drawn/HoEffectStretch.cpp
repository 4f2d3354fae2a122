/*
 * Repeats one image along the straight line between two other elements by moving the drawn
 * element's own transform from tile to tile and asking it for each quad. The constructor claims
 * the element's drawing and centres its pivot, so a tile is placed by its middle. Both ends are
 * read again at each render, so the chain follows them without any work in step. The transform is
 * left at the last tile's place and angle.
 */
#include "SceneObjects/Effects/Drawn/HoEffectStretch.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <cmath>

namespace {

constexpr int kMaxTiles = 500;

} // namespace

HoEffectStretch::HoEffectStretch(ESceneElement* target, ESceneElement* first, ESceneElement* second)
    : HoEffect(target, kEffectStretch), firstEnd(first), secondEnd(second) {
    rendersElement = true;
    duration = kEffectEndless;
    if (!element || !firstEnd || !secondEnd) {
        finished = true;
        return;
    }
    element->renderObject = this;
    element->transform.pivotX.setNumber(0.5f);
    element->transform.pivotY.setNumber(0.5f);
}

void HoEffectStretch::render(float alpha) {
    if (finished || !element || !element->renderable || !element->renderable->getGraphic())
        return;
    HoTransform& placement = element->transform;
    const float tile = rawNumber(element->sy) * element->baseHeight - 2;
    if (!(rawNumber(element->sx) * element->baseWidth > 0) || !(tile > 0))
        return;
    const float drawAlpha = EValue::numberOr(&element->alpha, 0) * alpha;
    const ESceneElement* first = firstEnd.get();
    const ESceneElement* second = secondEnd.get();
    if (!first || !second) {
        // Only the flag is set here; the element's effect list runs the finish callback and
        // deletes the effect in a later update.
        finished = true;
        return;
    }
    const float ax = EValue::numberOr(&first->transform.x, 0), ay = EValue::numberOr(&first->transform.y, 0);
    const float dx = EValue::numberOr(&second->transform.x, 0) - ax, dy = EValue::numberOr(&second->transform.y, 0) - ay;
    const float length = std::hypot(dx, dy);
    // A NaN length would fail the comparison with kMaxTiles below and so ask for 500 tiles.
    if (!std::isfinite(length))
        return;
    // Ends 250 apart with a tile of 100 give 2 whole tiles, and the remainder of 50 becomes the
    // cut one. The limit is applied before the cast, so a huge quotient cannot overflow int.
    const float whole = std::trunc(length / tile);
    const int count = whole < kMaxTiles ? int(whole) : kMaxTiles;
    float frame[4];
    getEffectFrameRect(element, frame);
    const float theta = std::atan2(dy, dx);
    // The image's height runs along the line: a second end straight to the right gives 90 degrees,
    // one in the direction of growing y gives 0.
    placement.angle.setNumber(90 - theta * 180 / 3.14159265f);
    const float stepX = std::cos(theta) * tile, stepY = std::sin(theta) * tile;
    float cx = ax + stepX / 2, cy = ay + stepY / 2;
    HoQuadBatch::instance().flushBatch();
    float quad[8];
    for (int i = 0; i < count; ++i) {
        placement.x.setNumber(cx);
        placement.y.setNumber(cy);
        placement.getQuad(quad);
        element->drawImage(element->renderable.get(), drawAlpha, quad, frame);
        cx += stepX;
        cy += stepY;
    }
    const float rest = std::fmod(length, tile);
    if (rest > 0) {
        // The last tile keeps its upper part: the lower corners move up to that fraction.
        const float f = rest / tile;
        placement.x.setNumber(cx);
        placement.y.setNumber(cy);
        placement.getQuad(quad);
        for (int corner : {2, 3}) {
            const int upper = corner == 2 ? 1 : 0;
            // Corner 2 slides towards corner 1 and corner 3 towards corner 0. The tile was placed
            // at full size, so its upper edge still meets the tile before it.
            quad[corner * 2] = quad[upper * 2] + (quad[corner * 2] - quad[upper * 2]) * f;
            quad[corner * 2 + 1] = quad[upper * 2 + 1] + (quad[corner * 2 + 1] - quad[upper * 2 + 1]) * f;
        }
        // The source shrinks by the same fraction, so the picture is cut and not squeezed: with f
        // 0.5, a frame from 0 to 64 is read down to 32.
        float cut[4] = {frame[0], frame[1], frame[2], frame[1] + (frame[3] - frame[1]) * f};
        element->drawImage(element->renderable.get(), drawAlpha, quad, cut);
    }
    HoQuadBatch::instance().flushBatch();
}
