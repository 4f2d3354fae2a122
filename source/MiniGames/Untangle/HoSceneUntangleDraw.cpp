// Untangle strings: a row of tiles (or one stretched picture) from pin to pin.
#include "MiniGames/Untangle/HoSceneUntangle.h"

#include "Core/Base/Text/ENumbers.h"
#include "MiniGames/Untangle/UntangleGeometry.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>

// Draws the strings when handed an element whose z equals stringDepth_. drawStrings passes on the
// complete strings only, and drawString picks the tangled or the plain figure and lays it from pin
// to pin. One figure is moved and rendered again for each tile, so its place and rotation hold
// only until the next draw.
void HoSceneUntangle::drawUntangleStrings(ESceneElement* element) {
    if (element && !strings_.empty() && EValue::readNumber(&element->z) == stringDepth_)
        drawStrings();
}

void HoSceneUntangle::drawStrings() {
    if (!active_ && !keepStrings_)
        return;
    for (auto& string : strings_)
        if (string->complete())
            drawString(*string, lastDrawAlpha);
}

void HoSceneUntangle::drawString(UntangleString& string, float alpha) {
    HoFigure& figure = string.tangled ? *string.tangledFigure : *string.plain;
    UntangleGeometry::Point start{EValue::readNumber(&string.start->x), EValue::readNumber(&string.start->y)};
    UntangleGeometry::Point end{EValue::readNumber(&string.end->x), EValue::readNumber(&string.end->y)};
    // Pins at x 0 and 100 give ends at 1 and 99, so length is 98.
    UntangleGeometry::shorten(start, end);
    const float dx = end.x - start.x, dy = end.y - start.y;
    const float length = std::hypot(dx, dy);
    // A NaN length would never end the tile loop early, since distance > NaN is false.
    if (!std::isfinite(length))
        return;
    const float theta = std::atan2(start.y - end.y, start.x - end.x) * kDegreesPerRadian;
    figure.setRotation(1 - theta);
    if (string.stretch) {
        if (length <= 0)
            return;
        figure.setScaleX(1);
        figure.setWidth(length);
        figure.setX(start.x);
        figure.setY(start.y);
        figure.render(alpha);
        return;
    }
    // Tiles overlap by a unit so that no seam shows; a tile under 1.5 units still advances.
    const float step = float(std::max(1, roundToInt(figure.scaleX * figure.width) - 1));
    // With zero length the direction is zero too, and a single tile is drawn at the start.
    const float ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
    for (int k = 0; k < kMaxTiles; ++k) {
        const float distance = float(k) * step;
        if (distance > length)
            break;
        // Each place is worked out from the start, so rounding to whole units does not add up
        // along the string.
        figure.setX(float(roundToInt(start.x + ux * distance)));
        figure.setY(float(roundToInt(start.y + uy * distance)));
        figure.render(alpha);
    }
}
