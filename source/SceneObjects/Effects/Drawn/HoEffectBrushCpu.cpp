/*
 * Lowers the alpha of a CPU copy of the element's pixels where the brush lies over it and draws
 * the copy at the element's quad. The constructor reads both images once; step() records the
 * current placement, compares it with the previous step's and calls cut() when they differ. cut()
 * rebuilds workPixels from elementPixels, and the changed flag tells render() to upload them
 * before drawing. Both pixel reads must succeed, or create() deletes the object and returns null.
 */
#include "SceneObjects/Effects/Drawn/HoEffectBrushCpu.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoPixelReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

namespace {

// Truncated toward zero and held inside int, so that no far-off placement overflows.
int toInt(double x) {
    // NaN is the one value that differs from itself. The clamp would let it through, and
    // converting it to int is undefined.
    if (!(x == x))
        return 0;
    return int(std::clamp(std::trunc(x), double(INT_MIN), double(INT_MAX)));
}

float cellNumber(const EValue& cell) { return EValue::readNumber(&cell); }

} // namespace

HoEffectBrushCpu* HoEffectBrushCpu::create(ESceneElement* element, ESceneElement* brush) {
    auto* effect = new HoEffectBrushCpu(element, brush);
    if (effect->created_)
        return effect;
    delete effect;
    return nullptr;
}

HoEffectBrushCpu::HoEffectBrushCpu(ESceneElement* target, ESceneElement* brushElement)
    : HoEffect(target, kEffectBrushCpu), brush(brushElement) {
    if (!element || !brush || !element->renderable || !brush->renderable)
        return;
    if (!readRenderablePixels(element->renderable.get(), elementWidth, elementHeight, elementPixels))
        return;
    if (!readRenderablePixels(brush->renderable.get(), brushWidth, brushHeight, brushPixels)) {
        duration = 0;
        finished = true;
        return;
    }
    created_ = true;
    workPixels = elementPixels;
    graphic_ = std::make_unique<KGraphic>();
    graphic_->setSmooth(true);
    graphic_->makePictureFromArray(workPixels.data(), elementWidth, elementHeight, true);
    duration = kEffectEndless;
    rendersElement = true;
    // A step compares its slot with the other one, so slot 0 is filled in advance; step() then
    // stores the true placement in slot 1 and makes the first cut.
    history[0] = placementNow();
    history[0].elementX += 2; // so that the first step sees a change
    step();
}

// The batch must drop its reference while the graphic still exists: graphic_ is freed only after
// this body has run.
HoEffectBrushCpu::~HoEffectBrushCpu() { HoQuadBatch::instance().forgetGraphic(graphic_.get()); }

HoEffectBrushCpu::Placement HoEffectBrushCpu::placementNow() const {
    const HoTransform& e = element->transform;
    const HoTransform& b = brush->transform;
    // The order must match the fields of Placement, which are filled by position.
    return {cellNumber(e.x), cellNumber(e.y), cellNumber(b.x), cellNumber(b.y),
            cellNumber(e.width), cellNumber(e.height), cellNumber(b.width), cellNumber(b.height)};
}

void HoEffectBrushCpu::step() {
    HoEffect::step();
    if (finished || !created_)
        return;
    if (!brush) {
        finished = true;
        return;
    }
    // XOR turns 0 into 1 and 1 into 0, so the other slot still holds the previous step's
    // placement.
    historyIndex ^= 1;
    history[historyIndex] = placementNow();
    // Kept until drawn: several steps may run between two frames.
    if (history[historyIndex] == history[historyIndex ^ 1])
        return;
    changed = true;
    cut();
}

// Works in element pixels. For example, 200 pixels shown 100 wide give kx = 2; a brush 50 wide
// whose left edge is 10 further right has dxr = -40, so the cut starts at column 20 and spans (100
// - 40) * 2 - 20 = 100 columns. If the brush image has 25 columns, brushScaleX is 4: each brush
// pixel covers four element pixels.
void HoEffectBrushCpu::cut() {
    element->transform.getQuad(elementQuad);
    brush->transform.getQuad(brushQuad);
    // Restored before the early returns below, so a brush that no longer overlaps leaves the image
    // whole.
    workPixels = elementPixels;
    const Placement& now = history[historyIndex];
    // Without a size there is nothing to scale by, and nothing is cut.
    if (!(now.elementW > 0 && now.elementH > 0 && now.brushW > 0 && now.brushH > 0))
        return;
    const double kx = double(elementWidth) / now.elementW, ky = double(elementHeight) / now.elementH;
    const double dx = brushQuad[0] - elementQuad[0], dxr = brushQuad[2] - elementQuad[2];
    const double dy = brushQuad[1] - elementQuad[1], dyb = brushQuad[7] - elementQuad[7];
    const double x0 = dx >= 0 ? dx * kx : 0;
    const int firstColumn = toInt(x0);
    // Subtracted in 64 bits, since the difference of two values held at the int limits could
    // overflow an int.
    const int64_t columns = int64_t(toInt((now.elementW + std::min(dxr, 0.0)) * kx)) - firstColumn;
    const int y0 = dy >= 0 ? toInt(dy * ky) : 0;
    const int64_t rows = int64_t(toInt((now.elementH + std::min(dyb, 0.0)) * ky)) - y0;
    if (columns <= 0 || rows <= 0)
        return;
    const double bx = dx < 0 ? std::trunc(-dx) : 0, by = dy < 0 ? std::trunc(-dy) : 0;
    const double brushScaleX = kx * now.brushW / brushWidth, brushScaleY = ky * now.brushH / brushHeight;
    const int lastRow = int(std::min<int64_t>(y0 + rows, elementHeight));
    // A count from firstColumn, unlike lastRow, which is an index into the image. It is zero or
    // less when the brush starts beyond the right edge.
    const int lastColumn = int(std::min<int64_t>(columns, int64_t(elementWidth) - firstColumn));
    if (lastColumn <= 0)
        return;
    for (int r = std::max(y0, 0); r < lastRow; ++r) {
        // Scaled brushes can reach past their own image: held at its edge.
        const int brushRow = std::clamp(toInt((by + r - y0) / brushScaleY), 0, brushHeight - 1);
        const uint32_t* brushLine = brushPixels.data() + size_t(brushRow) * size_t(brushWidth);
        uint32_t* line = workPixels.data() + size_t(r) * size_t(elementWidth) + size_t(firstColumn);
        for (int c = 0; c < lastColumn; ++c) {
            const int brushColumn = std::clamp(toInt((bx + c) / brushScaleX), 0, brushWidth - 1);
            // The top byte is alpha: 0xFF less 0x80 leaves 0x7F, while 0x40 less 0x80 is held at
            // 0. The colour bytes stay as they are.
            const int alpha = int(line[c] >> 24) - int(brushLine[brushColumn] >> 24);
            line[c] = (line[c] & 0x00FFFFFFu) | uint32_t(std::max(alpha, 0)) << 24;
        }
    }
}

void HoEffectBrushCpu::render(float alpha) {
    if (finished) {
        changed = false;
        return;
    }
    if (!graphic_)
        return;
    if (changed) {
        element->transform.getQuad(elementQuad);
        graphic_->makePictureFromArray(workPixels.data(), elementWidth, elementHeight, true);
        changed = false;
    }
    graphic_->setColor(cellNumber(element->r), cellNumber(element->g), cellNumber(element->b),
                       cellNumber(element->alpha) * alpha);
    const float w = float(elementWidth), h = float(elementHeight);
    const float source[8] = {0, 0, w, 0, w, h, 0, h};
    graphic_->drawQuad(source, elementQuad);
}
