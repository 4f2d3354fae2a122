/*
 * Shatters an element's image into a square grid of pieces that fly apart, and draws them in its
 * place. The constructor reads the settings and gives each piece its image part, velocity,
 * lifetime and final scale at random; step() then moves all pieces by the shared settings.
 * render() fades them and also removes those whose lifetime is over, so the list shrinks while
 * drawing and not while stepping. keepRoomFor() works out the same piece count beforehand, so that
 * the storage it reserves fits what the constructor asks for.
 */
#include "SceneObjects/Effects/Breakup/HoEffectExplode.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "Script/Language/HoScriptFunction.h"

#include <algorithm>
#include <cmath>

namespace {

// Limit for one side of the grid, so at most 65,536 pieces; a float because the setting it is
// compared with is one.
constexpr float kMaxParts = 256;

} // namespace

// The constructor reads the element's transform without a check, so a null element has to be
// turned away here.
HoEffectExplode* HoEffectExplode::create(ESceneElement* element, const EValue* settings, const EValue* time) {
    if (!element)
        return nullptr;
    return new HoEffectExplode(element, settings, time);
}

// The second reservation is the particle block of one explosion: with the default 30 parts, room
// for 900 particles.
void HoEffectExplode::keepRoomFor(int count, const EValue* settingsCell) {
    Settings wanted;
    readSettings(settingsCell, wanted);
    const int parts = partsOf(wanted);
    EKeptStorage::reserveFor<HoEffectExplode>(count);
    EKeptStorage::reserve(size_t(parts) * size_t(parts) * sizeof(Particle), count);
}

// Limits the float before converting it, as a huge value would not fit an int. 7.9 gives 7, and
// 0.5 or a NaN gives 1.
int HoEffectExplode::partsOf(const Settings& s) {
    return s.parts >= 1 ? int(std::min(s.parts, kMaxParts)) : 1;
}

// Overwrites only the settings it finds as numbers, so `into` must already hold the defaults.
void HoEffectExplode::readSettings(const EValue* source, Settings& into) {
    HoScriptFunction* function = source ? source->asFunction() : nullptr;
    if (!function)
        return;
    auto read = [function](const char* name, float& setting, float scale = 1) {
        const char* interned = gameNames().intern(name);
        ENamedValue* property = function->properties.findOrCreate(interned, false);
        if (property && property->value.kind() == vtNumber)
            setting = property->value.number() * scale;
    };
    Settings& s = into;
    read("parts", s.parts);
    read("angle_offset", s.angleOffset);
    read("gravity_x", s.gravityX);
    read("gravity_y", s.gravityY);
    read("min_speed", s.minSpeed);
    read("max_speed", s.maxSpeed);
    read("air_friction_min", s.airFrictionMin);
    read("air_friction_max", s.airFrictionMax);
    read("offset_explode_x", s.offsetX);
    read("offset_explode_y", s.offsetY);
    read("rotation_min", s.rotationMin);
    read("rotation_max", s.rotationMax);
    read("scale_x_min", s.scaleXMin);
    read("scale_x_max", s.scaleXMax);
    read("scale_y_min", s.scaleYMin);
    read("scale_y_max", s.scaleYMax);
    // The delays are given in seconds and compared with the step count, hence the factor of 100:
    // 0.5 becomes 50 steps.
    read("delay_gravity", s.delayGravity, 100);
    read("delay_air_friction", s.delayAirFriction, 100);
    read("delay_rotate", s.delayRotate, 100);
    read("delay_velocity_x", s.delayVelocityX, 100);
    read("delay_velocity_y", s.delayVelocityY, 100);
    read("delay_scale_x", s.delayScaleX, 100);
    read("delay_scale_y", s.delayScaleY, 100);
}

HoEffectExplode::HoEffectExplode(ESceneElement* target, const EValue* settingsCell, const EValue* time)
    : HoEffect(target, kEffectExplode) {
    rendersElement = true;
    duration = effectSteps(EValue::numberOr(time, 0));
    readSettings(settingsCell, settings);
    const Settings& s = settings;
    // A grid needs at least one part; beyond 256 x 256 pieces a bad setting would only exhaust
    // memory.
    if (s.parts > kMaxParts)
        KLog::print("effect_explode: %g parts are more than %g; %g used", double(s.parts), double(kMaxParts),
                    double(kMaxParts));
    const int parts = partsOf(s);
    cellWidth = EValue::numberOr(&element->transform.width, 0) / float(parts);
    cellHeight = EValue::numberOr(&element->transform.height, 0) / float(parts);
    // Stays all zero without a renderable, which leaves every piece an empty image part.
    float frame[4] = {};
    if (element->renderable)
        element->renderable->getFrameRect(0, frame);
    const float sourceWidth = (frame[2] - frame[0]) / float(parts), sourceHeight = (frame[3] - frame[1]) / float(parts);
    float corners[8];
    element->transform.getQuad(corners);
    // The pieces fly away from the element's pivot point, shifted by the offsets.
    const float centerX = EValue::numberOr(&element->transform.x, 0) + s.offsetX;
    const float centerY = EValue::numberOr(&element->transform.y, 0) + s.offsetY;
    const float offset = s.angleOffset * 3.14159265f / 180;
    particles.reserve(size_t(parts) * size_t(parts));
    for (int i = 0; i < parts; ++i)
        for (int j = 0; j < parts; ++j) {
            Particle& p = particles.emplace_back();
            // A placement's pivot is its middle, so each piece sits half a cell in: with cells 10
            // wide, the first two are at 5 and 15 from the corner.
            const float x = corners[0] + (float(i) + 0.5f) * cellWidth;
            const float y = corners[1] + (float(j) + 0.5f) * cellHeight;
            p.placement.x.setNumber(x);
            p.placement.y.setNumber(y);
            // Kept relative to the frame's origin, which render() adds, so that the pieces can
            // show another frame later.
            p.source[0] = float(i) * sourceWidth;
            p.source[1] = float(j) * sourceHeight;
            p.source[2] = float(i + 1) * sourceWidth;
            p.source[3] = float(j + 1) * sourceHeight;
            float vx = x - centerX, vy = y - centerY;
            // Each piece takes seven random numbers in a fixed order; moving one of these lines
            // changes which number each property gets.
            p.rotationSpeed = s.rotationMin + (s.rotationMax - s.rotationMin) * float(KRandom::getUnit());
            const float distance = std::hypot(vx, vy);
            // Turns the outward direction by a random angle between minus and plus the offset; the
            // default setting of 30 allows 30 degrees to either side.
            const float a = std::atan2(vy, vx) + (-offset + 2 * offset * float(KRandom::getUnit()));
            vx = std::cos(a) * distance;
            vy = std::sin(a) * distance;
            const float speed = s.minSpeed + (s.maxSpeed - s.minSpeed) * float(KRandom::getUnit());
            // Dividing by the length makes the speed independent of how far out the piece starts.
            // The tiny addend avoids 0 / 0 for a piece exactly on the centre, which then gets no
            // velocity of its own.
            const float length = std::hypot(vx, vy) + 1e-8f;
            p.velocityX = vx * speed / length;
            p.velocityY = vy * speed / length;
            p.airFriction = s.airFrictionMin + (s.airFrictionMax - s.airFrictionMin) * float(KRandom::getUnit());
            // Velocity is divided by it each step: 0 or less would fling the pieces to infinity.
            if (!(p.airFriction > 0))
                p.airFriction = 1;
            // A random share of the whole duration, so the pieces vanish one after another.
            p.lifetime = float(duration) * float(KRandom::getUnit());
            p.placement.width.setNumber(cellWidth);
            p.placement.height.setNumber(cellHeight);
            p.placement.scaleX.setNumber(1);
            p.placement.scaleY.setNumber(1);
            p.alpha = 1;
            p.targetScaleX = s.scaleXMin + (s.scaleXMax - s.scaleXMin) * float(KRandom::getUnit());
            p.targetScaleY = s.scaleYMin + (s.scaleYMax - s.scaleYMin) * float(KRandom::getUnit());
        }
}

void HoEffectExplode::step() {
    HoEffect::step();
    if (finished)
        return;
    const Settings& s = settings;
    const float n = float(stepCount);
    const float progress = n / float(duration);
    for (Particle& p : particles) {
        // Each delay is compared strictly: 50 steps of delay let the effect begin at step 51.
        // Velocity is changed before position, so gravity and friction already count in this
        // step's move.
        if (s.delayGravity < n) {
            p.velocityX += s.gravityX;
            p.velocityY += s.gravityY;
        }
        if (s.delayAirFriction < n) {
            p.velocityX /= p.airFriction;
            p.velocityY /= p.airFriction;
        }
        if (s.delayRotate < n)
            p.placement.angle.setNumber(p.placement.angle.number() + p.rotationSpeed);
        if (s.delayVelocityX < n)
            p.placement.x.setNumber(p.placement.x.number() + p.velocityX);
        if (s.delayVelocityY < n)
            p.placement.y.setNumber(p.placement.y.number() + p.velocityY);
        // Goes in a straight line from full size to the target over the whole duration: halfway to
        // a target of 0.02 the width is 0.51 of a cell. A delay holds back the first change but
        // not the progress, so a delayed piece jumps to the size due at that moment. The size
        // cells are changed because the quad ignores the scale cells.
        if (s.delayScaleX < n)
            p.placement.width.setNumber((progress * (p.targetScaleX - 1) + 1) * cellWidth);
        if (s.delayScaleY < n)
            p.placement.height.setNumber((progress * (p.targetScaleY - 1) + 1) * cellHeight);
    }
}

// The alpha passed in is not used; each piece has its own.
void HoEffectExplode::render(float /*alpha*/) {
    HoTexture* texture = element && element->renderable ? element->renderable->getTexture() : nullptr;
    if (!texture)
        return;
    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.setBatchTexture(texture, 0);
    float origin[4] = {};
    const char* key = gameNames().findName("animate_frames");
    ENamedValue* property = key ? element->findProperty(key, false) : nullptr;
    // "animate_frames" 0 or not a number: the pieces keep the frame's origin at (0, 0).
    if (!property || (property->value.kind() == vtNumber && property->value.number() != 0))
        getEffectFrameRect(element, origin);
    const float r = EValue::numberOr(&element->r, 1), g = EValue::numberOr(&element->g, 1), b = EValue::numberOr(&element->b, 1);
    const float now = float(stepCount);
    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        // With a lifetime of 100, fading starts after step 80 and step 90 gives 1 - 10 / 20 = 0.5.
        // A lifetime of 0 is caught before it becomes a divisor.
        if (now > 0.8f * p.lifetime)
            p.alpha = p.lifetime > 0 ? 1 - (now - 0.8f * p.lifetime) / (0.2f * p.lifetime) : 0;
        batch.setColor(r, g, b, p.alpha);
        float quad[8];
        p.placement.getQuad(quad);
        const float left = origin[0] + p.source[0], top = origin[1] + p.source[1];
        const float right = origin[0] + p.source[2], bottom = origin[1] + p.source[3];
        const float source[8] = {left, top, right, top, right, bottom, left, bottom};
        texture->drawBatched(source, quad);
        if (p.lifetime <= now) {
            // The last particle takes its place and is looked at next.
            particles[i] = std::move(particles.back());
            particles.pop_back();
        } else {
            ++i;
        }
    }
    batch.flushBatch();
}
