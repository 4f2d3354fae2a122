/*
 * Turns a page as a chain of strips, each starting where the one before it ends. Angle 0 lies flat
 * on the starting side, pi flat on the far side. Each step raises the lead strip at the hinge
 * until it has turned over, then flattens the others a few at a time, while the remaining strips
 * trail behind in a curve. Strip coordinates are relative to the hinge and unmirrored; render()
 * adds the element's x and applies the direction. step() also gathers the horizontal bounds that
 * render() needs for the band behind the strips.
 */
#include "SceneObjects/Effects/Drawn/HoEffectChangePage.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kMaxFlatPerStep = 7;

void frameOf(HoRenderable* image, int32_t time, float rect[4], float& width, float& height) {
    // Cleared first, so a missing image gives a zero rectangle and zero sizes.
    std::fill(rect, rect + 4, 0.0f);
    if (image)
        image->getFrameRect(time, rect);
    width = rect[2] - rect[0];
    height = rect[3] - rect[1];
}

} // namespace

HoEffectChangePage::HoEffectChangePage(ESceneElement* target, HoRenderableLink frontImage,
                                       HoRenderableLink backImage, int turnDirection)
    : HoEffect(target, kEffectChangePage), front(frontImage), back(backImage), direction(turnDirection) {
    rendersElement = true;
    frameOf(front.get(), 0, frontRect, frontWidth, frontHeight);
    frontStripWidth = frontWidth / kStrips;
    frameOf(back.get(), 0, backRect, backWidth, backHeight);
    backStripWidth = backWidth / kStrips;
    const float width = stripWidth();
    for (int i = 0; i < kStrips; ++i) {
        // The strips start flat and end to end, strip i reaching from i to i + 1 strip widths from
        // the hinge.
        strips[i].startX = float(i) * width;
        strips[i].endX = float(i + 1) * width;
    }
    const uint32_t white = 0xFFFFFFFFu;
    shading_ = std::make_unique<KGraphic>();
    // One white pixel is enough, as it is stretched over the whole band.
    shading_->makePictureFromArray(&white, 1, 1, true);
    shading_->setColor(1, 1, 1, 0.3f);
    duration = kStrips;
}

HoEffectChangePage::~HoEffectChangePage() { HoQuadBatch::instance().forgetGraphic(shading_.get()); }

// The placement quad is taken again, and with it the strip width: half the page's width is
// spread over the strips.
float HoEffectChangePage::stripWidth() {
    if (element)
        element->transform.getQuad(quad);
    // A page 540 wide gives strips 1 wide, so the flat chain reaches 270 from the hinge. Without
    // an element the last quad is used.
    return (quad[2] - quad[0]) / (2 * kStrips);
}

// startX and startY must be set before the call. At pi / 2 the strip stands straight up with shade
// 0; at 0 and at pi it lies flat with shade 1, pointing away from the hinge on either side.
void HoEffectChangePage::lay(Strip& strip, float angle, float width) {
    strip.angle = angle;
    strip.endX = strip.startX + std::cos(angle) * width;
    strip.shade = std::fabs(std::cos(angle));
    strip.endY = strip.startY - std::sin(angle) * width;
}

void HoEffectChangePage::widen(const Strip& strip) {
    smallestX = std::min({smallestX, strip.startX, strip.endX});
    largestX = std::max({largestX, strip.startX, strip.endX});
}

void HoEffectChangePage::step() {
    HoEffect::step();
    updateStrips(stripWidth());
}

void HoEffectChangePage::updateStrips(float width) {
    // The bounds start again at the hinge in each step; otherwise they could only grow.
    smallestX = largestX = 0;
    Strip& lead = strips[0];
    int k = 0;
    // The lead rises 3 degrees per step, so it needs about 60 steps to turn over.
    if (lead.angle < kPi) {
        lay(lead, std::min(lead.angle + kPi / 60, kPi), width);
        k = 1;
    } else {
        // The lifted strips fall flat on the far side, a few per step.
        int flattened = 0;
        for (int i = 1; i < kStrips && flattened < kMaxFlatPerStep; ++i) {
            Strip& strip = strips[i];
            if (strip.angle >= kPi)
                continue;
            strip.angle = kPi;
            strip.startX = strips[i - 1].endX;
            strip.startY = strips[i - 1].endY;
            // The same result as lay() at pi, where the cosine is -1 and the sine 0.
            strip.endX = strip.startX - width;
            strip.shade = 1;
            strip.endY = strip.startY;
            // k ends up as the first strip that still has to follow the chain.
            k = i + 1;
            ++flattened;
        }
    }
    widen(lead);
    // Either no strip was left to flatten or the last one has just fallen. The 269 strips behind
    // the lead, at seven per step, take 39 steps.
    if (k == 0 || k >= kStrips) {
        finished = true;
        return;
    }
    const float baseline = lead.startY;
    // Each strip leans a little less than the one before it, never below the baseline.
    const auto follow = [&](int i, float angle) {
        Strip& strip = strips[i];
        // Read before lay() overwrites it. Y grows downward, so an endY above the baseline's value
        // means the strip would sink below it, and its previous angle is used instead.
        const float old = strip.angle;
        strip.startX = strips[i - 1].endX;
        strip.startY = strips[i - 1].endY;
        lay(strip, angle, width);
        if (strip.endY > baseline)
            lay(strip, old, width);
        widen(strip);
    };
    int limit = kStrips;
    for (int i = k; i < limit; ++i) {
        // Once the curve tips downward, it goes on for about half as many strips again. In the
        // first step the lead is at 3 degrees and each follower 2/3 of a degree lower, so strip 5
        // is the first below 0; at i = 6 the limit becomes 9.
        if (strips[i - 1].angle < 0 && limit == kStrips)
            limit = std::min(kStrips, i + i / 2);
        if (i >= limit)
            break;
        follow(i, std::min(strips[i - 1].angle - kPi / kStrips, kPi));
    }
    if (limit >= kStrips)
        return;
    // The rest of the page eases back down to flat.
    const float ease = strips[limit].angle / float(kStrips - limit);
    for (int i = limit; i < kStrips; ++i) {
        Strip& strip = strips[i];
        strip.startX = strips[i - 1].endX;
        strip.startY = strips[i - 1].endY;
        lay(strip, std::min(strips[i - 1].angle - ease, 0.0f), width);
        if (strip.endY > baseline)
            lay(strip, 0, width);
        widen(strip);
    }
}

void HoEffectChangePage::render(float alpha) {
    HoRenderable* frontImage = front.get();
    HoRenderable* backImage = back.get();
    if (!element || !frontImage || !backImage || !frontImage->getGraphic() || !backImage->getGraphic())
        return;
    HoSceneHost* host = element->scene ? element->scene->host() : nullptr;
    const int32_t time = host ? roundToInt(host->animationClock()) : 0;
    frontImage->getFrameRect(time, frontRect);
    backImage->getFrameRect(time, backRect);
    const float height = element->baseHeight;
    const float top = EValue::readNumber(&element->transform.y) - height / 2, bottom = top + height;
    const float x = EValue::readNumber(&element->transform.x);
    // Direction 0 mirrors the whole chain about the hinge.
    const float sign = direction == 0 ? -1.0f : 1.0f;
    HoQuadBatch& batch = HoQuadBatch::instance();
    // Quads already waiting in the batch have to come out before the band, which is drawn
    // directly.
    batch.flushBatch();
    shading_->stretchBlit(0, 0, 1, 1, sign * smallestX - 5 + x, top, sign * largestX + 5 + x, bottom);
    for (int i = 0; i < kStrips; ++i) {
        const Strip& strip = strips[i];
        batch.flushBatch();
        element->r.setNumber(strip.shade);
        element->g.setNumber(strip.shade);
        element->b.setNumber(strip.shade);
        const float xs = sign * strip.startX + x, xe = sign * strip.endX + x;
        // Past upright a strip shows its slice of the back image.
        const bool showsBack = strip.angle >= 1.57f;
        HoRenderable* image = showsBack ? backImage : frontImage;
        const float* rect = showsBack ? backRect : frontRect;
        const float sliceWidth = showsBack ? backStripWidth : frontStripWidth;
        const float imageWidth = showsBack ? backWidth : frontWidth;
        float sx = float(i) * sliceWidth + rect[0];
        // The slices run from the hinge outward, so on the hinge's left they are counted from the
        // image's right edge. With direction 1, a back image 540 wide and slices of 2, strip 0
        // takes its slice at 538; with direction 0 the front is counted this way instead.
        if (showsBack == (direction == 1))
            sx = imageWidth - sx - sliceWidth;
        const float source[8] = {sx, rect[1], sx + sliceWidth, rect[1], sx + sliceWidth, rect[3], sx, rect[3]};
        const float destination[8] = {xs, top, xe, top, xe, bottom, xs, bottom};
        image->draw(element, alpha, source, destination);
    }
    batch.flushBatch();
}
