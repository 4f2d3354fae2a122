/*
 * Shrinks an element's image into a point by moving the nodes of a grid and drawing the image cell
 * by cell between them. The constructor spreads the nodes over the element's quad and derives one
 * radius for all, step() pulls each node nearer the centre, and render() maps equal parts of the
 * picture onto the moved cells. The literal 10 used for cells is kGridSize - 1 and must change
 * with it.
 */
#include "SceneObjects/Effects/Breakup/HoEffectBlackHole.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707964f;

bool drawable(const ESceneElement* element) {
    return element && element->renderable && element->renderable->getGraphic();
}

} // namespace

HoEffectBlackHole::HoEffectBlackHole(ESceneElement* target, float x, float y, float time)
    : HoEffect(target, kEffectBlackHole), centerX(x), centerY(y) {
    if (!drawable(element) || !(time > 0)) {
        finished = true;
        return;
    }
    rendersElement = true;
    duration = effectSteps(time);
    float c[8];
    element->transform.getQuad(c);
    quadCenterX = c[0] + (c[4] - c[0]) / 2;
    quadCenterY = c[1] + (c[5] - c[1]) / 2;
    float farthest = -1;
    int corner = 0;
    for (int i = 0; i < 4; ++i) {
        const float d = std::hypot(c[i * 2] - centerX, c[i * 2 + 1] - centerY);
        if (d > farthest) {
            farthest = d;
            corner = i;
        }
    }
    const float cornerAngle = std::atan2(c[corner * 2 + 1] - centerY, c[corner * 2] - centerX);
    const float middleAngle = std::atan2(quadCenterY - centerY, quadCenterX - centerX);
    // Diameter of a circle through the hole's centre and the farthest corner, its axis pointing at
    // the quad's middle. A corner 100 away and 60 degrees off that axis gives 100 / 0.5 = 200.
    radius = farthest / std::cos(cornerAngle - middleAngle);
    // A centre beside the quad can give a cosine of 0 or below: the farthest corner then sets
    // the circle, so that every point lies inside it.
    if (!std::isfinite(radius) || radius < farthest)
        radius = farthest;
    for (int r = 0; r < kGridSize; ++r)
        for (int k = 0; k < kGridSize; ++k) {
            float* p = grid[r * kGridSize + k];
            p[0] = c[0] + float(k) * (c[2] - c[0]) / 10 + float(r) * (c[6] - c[0]) / 10;
            p[1] = c[1] + float(k) * (c[3] - c[1]) / 10 + float(r) * (c[7] - c[1]) / 10;
        }
}

void HoEffectBlackHole::step() {
    HoEffect::step();
    if (finished || radius <= 0)
        return;
    for (float* p : grid) {
        const float dx = p[0] - centerX, dy = p[1] - centerY;
        const float d = std::hypot(dx, dy);
        // This also keeps the division by d below away from zero.
        if (d < 10)
            continue;
        // Reads the distance as an angle, adds a quarter turn divided by the duration, and
        // converts back. With radius 200, distance 100 is 60 degrees; a duration of 10 adds 9, and
        // the new distance is 200 * cos(69 degrees), about 72. The min keeps acos within its
        // domain.
        const float a = std::acos(std::min(d / radius, 1.0f)) + kHalfPi / float(duration);
        const float scale = radius * std::cos(a) / d;
        p[0] = centerX + dx * scale;
        p[1] = centerY + dy * scale;
    }
}

void HoEffectBlackHole::render(float alpha) {
    if (!drawable(element)) {
        finished = true;
        return;
    }
    float frame[4];
    getEffectFrameRect(element, frame);
    const float dx = (frame[2] - frame[0]) / 10, dy = (frame[3] - frame[1]) / 10;
    for (int h = 0; h < 10; ++h)
        for (int i = 0; i < 10; ++i) {
            const float left = frame[0] + float(i) * dx, top = frame[1] + float(h) * dy;
            const float source[8] = {left, top, left + dx, top, left + dx, top + dy, left, top + dy};
            // Same corner order as `source`, clockwise from the top-left, so the picture is not
            // twisted.
            const float* corners[4] = {grid[h * kGridSize + i], grid[h * kGridSize + i + 1],
                                       grid[(h + 1) * kGridSize + i + 1], grid[(h + 1) * kGridSize + i]};
            float quad[8];
            for (int j = 0; j < 4; ++j) {
                quad[j * 2] = corners[j][0];
                quad[j * 2 + 1] = corners[j][1];
            }
            element->renderable->draw(element, alpha, source, quad);
        }
}
