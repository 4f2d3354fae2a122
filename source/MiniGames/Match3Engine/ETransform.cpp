/*
 * Carries points between a node's space and the world by walking the parent chain. Going out, each
 * node applies its own placement and then hands over to its parent; coming back, the order is
 * reversed.
 */
#include "MiniGames/Match3Engine/ETransform.h"

#include "MiniGames/Match3Engine/EElement.h"

#include <cmath>

namespace NSMatch3 {

void ETransform::toParent(float point[2]) const {
    const float px = (point[0] + offsetX) * scaleX;
    const float py = (point[1] + offsetY) * scaleY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    point[0] = px * c - py * s + x;
    point[1] = py * c + px * s + y;
}

void ETransform::transformQuad(float corners[8]) const {
    for (int i = 0; i < 8; i += 2)
        toParent(corners + i);
    if (parent)
        parent->transformQuad(corners);
}

void ETransform::toWorld(float point[2], float scale[2], float& accumulatedAngle) const {
    accumulatedAngle += angle;
    scale[0] *= scaleX;
    scale[1] *= scaleY;
    toParent(point);
    if (parent)
        parent->toWorld(point, scale, accumulatedAngle);
}

void ETransform::toLocal(float point[2]) const {
    // The outermost placement was applied last, so it is undone first. With x 10, scaleX 2,
    // offsetX 1 and no angle, 3 goes out as 18 and returns as 8 / 2 - 1 = 3.
    if (parent)
        parent->toLocal(point);
    const float dx = point[0] - x;
    const float dy = point[1] - y;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float rx = dx * c + dy * s;
    const float ry = dy * c - dx * s;
    point[0] = scaleX != 0 ? rx / scaleX - offsetX : 0;
    point[1] = scaleY != 0 ? ry / scaleY - offsetY : 0;
}

} // namespace NSMatch3
