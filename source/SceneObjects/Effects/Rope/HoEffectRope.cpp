/*
 * Simulates a chain of masses joined by springs and draws the element's image in segments along a
 * smooth curve shaped by them. Each step pins the masses that other elements hold, limits speeds,
 * advances the simulation and rebuilds the curve; render only reads the curve the last step left.
 * The curve is worked out in one buffer shared by all ropes, so two ropes must not compute theirs
 * at the same time.
 */
#include "SceneObjects/Effects/Rope/HoEffectRope.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <cmath>
#include <string>

namespace {

constexpr float kMaxSpeed = 5000;
// At 0.002 s a sub-step this is 20 s of simulated time, run once in the first step.
constexpr int kSettleSteps = 10000;
constexpr int kStepsPerUpdate = 5; // 0.01 s of simulated time per update step

// Shared by every rope: the curve's working copy of the chain.
std::vector<EVector2>& scratch() {
    static std::vector<EVector2> points;
    return points;
}

} // namespace

HoEffectRope::HoEffectRope(float ropeLength, ESceneElement* target, int points, bool withJoints)
    : HoEffect(target, kEffectRope), length(ropeLength), pointCount(points), joints(withJoints) {
    rendersElement = true;
    duration = kEffectEndless;
    // With no points the divisions by pointCount below would have a zero divisor; system then
    // stays null, which step checks.
    if (!element || pointCount < 1) {
        finished = true;
        return;
    }
    element->renderObject = this;
    // Half a unit for each point, so 20 points weigh 10 together and the division below gives 0.5
    // back to each mass.
    totalMass = float(pointCount) * 0.5f;
    const float spacing = length / float(pointCount);
    system = std::make_unique<HoEffectRopeSystem>(pointCount, totalMass / float(pointCount), stiffness, spacing,
                                                  springFriction, gravityX, gravityY, airFriction);
    const float x = rawNumber(element->x), y = rawNumber(element->y);
    // The chain starts as a level line to the right of the element. A length of 100 with 10 points
    // gives a spacing of 10 and puts the last mass at x + 90.
    for (int i = 0; i < pointCount; ++i) {
        system->masses[size_t(i)].x = x + float(i) * spacing;
        system->masses[size_t(i)].y = y;
    }
    int pieces = 50;
    if (const char* name = gameNames().findName("pieces_count"))
        if (ENamedValue* property = element->findProperty(name, false))
            pieces = property->value.kind() == vtNumber ? int(std::trunc(property->value.number())) : 50;
    // Samples on the curve: 50 of them make 49 drawn segments. Raising the number to at least
    // pointCount also catches a zero or negative property value.
    curve.resize(size_t(pieces < pointCount ? pointCount : pieces));
}

void HoEffectRope::holdControlledPoints() {
    // Two decimal digits: points past 99 have no control name.
    std::string name = "rope_control_00";
    // Names count from 1 and masses from 0: "rope_control_01" holds masses[0]. The two digits are
    // overwritten in place at positions 13 and 14.
    for (int i = 1; i <= pointCount && i <= 99; ++i) {
        name[13] = char('0' + i / 10);
        name[14] = char('0' + i % 10);
        const char* interned = gameNames().findName(name.c_str());
        ENamedValue* property = interned ? element->findProperty(interned, false) : nullptr;
        ESceneElement* holder = property ? property->value.asElement() : nullptr;
        if (!holder)
            continue;
        HoEffectRopeMass& mass = system->masses[size_t(i - 1)];
        mass.fixed = true;
        // Copied anew in each step, so the mass follows its holder as that moves.
        mass.x = EValue::numberOr(&holder->transform.x, 0);
        mass.y = EValue::numberOr(&holder->transform.y, 0);
    }
}

void HoEffectRope::step() {
    if (!system || !element) {
        HoEffect::step();
        return;
    }
    holdControlledPoints();
    for (HoEffectRopeMass& mass : system->masses) {
        const float speed = std::hypot(mass.velocityX, mass.velocityY);
        if (speed > kMaxSpeed) {
            // Both parts shrink by one factor, which keeps the direction: a velocity of (6000,
            // 8000) becomes (3000, 4000).
            mass.velocityX *= kMaxSpeed / (speed + 1e-8f);
            mass.velocityY *= kMaxSpeed / (speed + 1e-8f);
        }
    }
    // Lets the rope settle before it is first shown. The test must come before the base step,
    // which raises stepCount.
    if (stepCount == 0)
        for (int i = 0; i < kSettleSteps; ++i)
            system->subStep();
    // onStep runs in here, so a step callback comes before this update's movement.
    HoEffect::step();
    for (int i = 0; i < kStepsPerUpdate; ++i)
        system->subStep();
    updateCurve();
}

// The curve begins at the first mass and ends at the last; those between only pull it towards
// them. The work grows with the square of the masses: 20 masses and 50 samples take 9500
// interpolations a step.
void HoEffectRope::updateCurve() {
    // The Bezier curve whose control points are the masses, by repeated interpolation.
    const std::vector<HoEffectRopeMass>& masses = system->masses;
    const size_t n = masses.size();
    std::vector<EVector2>& work = scratch();
    // The buffer only grows, so it may be longer than this rope needs; just the first n entries
    // count.
    if (work.size() < n)
        work.resize(n);
    const size_t m = curve.size();
    for (size_t j = 0; j < m; ++j) {
        const float t = m > 1 ? float(j) / float(m - 1) : 0;
        // Filled again for each sample, because the interpolation overwrites it.
        for (size_t k = 0; k < n; ++k)
            work[k] = {masses[k].x, masses[k].y};
        // Each level leaves one point fewer: x values 0, 10, 40 at t 0.5 become 5, 25 and then 15.
        // Working in place is possible because work[k + 1] still holds the previous level when
        // work[k] is computed.
        for (size_t level = n; level >= 2; --level)
            for (size_t k = 0; k + 1 < level; ++k) {
                work[k].x += (work[k + 1].x - work[k].x) * t;
                work[k].y += (work[k + 1].y - work[k].y) * t;
            }
        curve[j] = work[0];
    }
}

void HoEffectRope::render(float alpha) {
    if (!element || !element->renderable || curve.size() < 2)
        return;
    const bool clipped = beginClip(nullptr);
    const float drawAlpha = EValue::numberOr(&element->alpha, 0) * alpha;
    float frame[4];
    element->renderable->getFrameRect(roundToInt(element->currentTime), frame);
    const float inset[4] = {frame[0] + 1, frame[1] + 1, frame[2] - 1, frame[3] - 1};
    const float middle = (frame[0] + frame[2]) / 2;
    const float leftHalf[4] = {inset[0], inset[1], middle, inset[3]};
    const float rightHalf[4] = {middle, inset[1], inset[2], inset[3]};
    // Half the element's width, which is the rope's thickness.
    const float w = EValue::numberOr(&element->transform.width, 0) * 0.5f;
    auto along = [w](const EVector2& p, float angle, float* out) {
        out[0] = p.x + std::cos(angle) * w;
        out[1] = p.y + std::sin(angle) * w;
    };
    float previousAngle = 0;
    for (size_t j = 1; j < curve.size(); ++j) {
        const EVector2& p = curve[j - 1];
        const EVector2& q = curve[j];
        const float angle = std::atan2(q.y - p.y, q.x - p.x);
        // 1.57 is about a quarter turn, so the offset is square to the segment. The whole inset
        // frame is drawn on each segment, its upper edge at p and its lower edge at q.
        const float ox = std::cos(angle + 1.57f) * w, oy = std::sin(angle + 1.57f) * w;
        const float quad[8] = {p.x + ox, p.y + oy, p.x - ox, p.y - oy, q.x - ox, q.y - oy, q.x + ox, q.y + oy};
        element->drawImage(element->renderable.get(), drawAlpha, quad, inset);
        // The first segment has no earlier one to bend from, so joints start with the second.
        if (joints && j >= 2) {
            // Brought into the range from 0 to a full turn, so that below half a turn means one
            // bend direction and above it the other.
            float delta = previousAngle - angle;
            if (delta < 0)
                delta += 6.283185f;
            if (delta > 0) {
                // The outer side of the bend gets six wedges about the joint.
                const bool left = delta < 3.1415927f;
                float turn = left ? previousAngle + 1.57f : previousAngle - 1.57f;
                // The six steps swing from the previous segment's side to this one's. From angle
                // 0.5 to 0.2, delta is 0.3: turn goes from 2.07 by -0.05 each time to 1.77, which
                // is 0.2 + 1.57.
                const float step = left ? -delta / 6 : (6.283f - delta) / 6;
                for (int wedge = 0; wedge < 6; ++wedge) {
                    float a[2], b[2];
                    along(p, turn, a);
                    along(p, turn + step, b);
                    // Two corners meet at p, which makes the quad a triangle. The frame's middle
                    // lies on the joint and its outer edge on the rim, hence the half frames.
                    const float leftQuad[8] = {a[0], a[1], p.x, p.y, p.x, p.y, b[0], b[1]};
                    const float rightQuad[8] = {p.x, p.y, a[0], a[1], b[0], b[1], p.x, p.y};
                    element->drawImage(element->renderable.get(), drawAlpha, left ? leftQuad : rightQuad,
                                       left ? leftHalf : rightHalf);
                    turn += step;
                }
            }
        }
        previousAngle = angle;
    }
    HoQuadBatch::instance().flushBatch();
    if (clipped)
        endClip();
}
