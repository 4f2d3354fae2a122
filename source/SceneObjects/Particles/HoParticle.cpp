/*
 * Sets up a particle at birth: its life, its place in the emission shape, its velocity and the
 * random picks that later place size, wave and rotation within their ranges. Ranges are read at
 * the instance's current progress, so limits can shift during an emission. spawn writes into the
 * particle as it goes, so after a false result the fields are only partly renewed.
 */
#include "SceneObjects/Particles/HoParticle.h"

#include "Core/App/HoTrig.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Particles/HoParticleRandom.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include <algorithm>
#include <cmath>

using particles::lerp;
using particles::rangeAt;
using particles::unit;

namespace {

struct RingPoint {
    float x;
    float y;
};

// A point of the ring between the inner rectangle (half sizes ix, iy) and the outer one (ox, oy),
// uniform over its area: the ring is cut into four bands, top and bottom, right and left.
RingPoint rectangleRing(float ix, float iy, float ox, float oy) {
    // Areas of one top or bottom band and of one side band. For inner half sizes 1 and outer 3
    // both are 8, and 4 * 8 = 32 equals 36 - 4. Each band takes in one corner, so none overlap.
    const float a = (ox + ix) * (oy - iy);
    const float b = (ox - ix) * (oy + iy);
    const float t = unit() * (2 * a + 2 * b);
    RingPoint p{};
    if (t < a) {
        p.x = unit() * (ox + ix) - ox;
        p.y = unit() * (oy - iy) - oy;
    } else if (t < 2 * a) {
        p.x = ox - unit() * (ox + ix);
        p.y = oy - unit() * (oy - iy);
    } else if (t < 2 * a + b) {
        p.x = ox - unit() * (ox - ix);
        p.y = unit() * (oy + iy) - oy;
    } else {
        p.x = unit() * (ox - ix) - ox;
        p.y = oy - unit() * (oy + iy);
    }
    return p;
}

} // namespace

bool HoParticle::spawn(HoParticleSystemInstance& instance, const HoParticleSystem& system) {
    const float f = instance.progress;
    // Particles are recycled, so scales captured in an earlier life must be cleared.
    capturedScaleX = capturedScaleY = -1;
    life = particles::randomInt(system.lifeMin, system.lifeMax);
    if (life <= 0)
        return false;

    const HoParticleOwnerState* anchor = instance.anchor ? &instance.anchorState() : nullptr;
    const bool scaled = system.scaleWithAnchor && anchor;
    RingPoint p{};
    if (system.emitShape == 1) {
        const float r1 = unit();
        const float r2 = unit();
        const float angle = unit() * 360;
        // Each axis has its own radius pick. For a range of 0, 10, 0, 20 with pick 0.5 at progress
        // 0.5, the start gives 5, the end 10 and the radius is 7.5.
        p.x = rangeAt(system.extentX, r1, f) * tableCos(angle);
        p.y = rangeAt(system.extentY, r2, f) * tableSin(angle);
        if (scaled) {
            p.x *= anchor->absScaleX;
            p.y *= anchor->absScaleY;
        }
    } else {
        float ix = lerp(system.extentX[0], system.extentX[2], f);
        float ox = lerp(system.extentX[1], system.extentX[3], f);
        float iy = lerp(system.extentY[0], system.extentY[2], f);
        float oy = lerp(system.extentY[1], system.extentY[3], f);
        if (scaled) {
            ix *= anchor->absScaleX;
            ox *= anchor->absScaleX;
            iy *= anchor->absScaleY;
            oy *= anchor->absScaleY;
        }
        // Keeps the outer rectangle from being smaller than the inner. With all extents 0, every
        // half size is 0.1, both band areas are 0 and the last branch places the point on the left
        // edge.
        ix = std::max(ix, 0.1f);
        iy = std::max(iy, 0.1f);
        ox = std::max(ox, ix);
        oy = std::max(oy, iy);
        p = rectangleRing(ix, iy, ox, oy);
    }
    // Tested while the point is still an offset from the centre, before any position is added.
    if (std::fabs(p.x) >= instance.spawnLimitX || std::fabs(p.y) >= instance.spawnLimitY)
        return false;

    if (system.option('B')) {
        p.x += instance.positionX + (anchor ? anchor->absX : 0);
        p.y += instance.positionY + (anchor ? anchor->absY : 0);
    }
    birthX = p.x;
    birthY = p.y;

    // In degrees. An owner that is gone gives 0.
    float heading = 0;
    if (system.directionFromOwner)
        heading = instance.owner ? -instance.ownerState().absAngle : 0;
    else
        heading = rangeAt(system.direction, unit(), f);
    const float pace = rangeAt(system.speed, unit(), f);
    velocityX = tableCos(heading) * pace;
    velocityY = tableSin(heading) * pace;

    pickSizeX = unit();
    pickSizeY = unit();
    // Zeroed first, because an axis without a wave draws no picks and a recycled particle still
    // holds old ones.
    pickWaveAmplitudeX = pickWavePeriodX = pickWaveAmplitudeY = pickWavePeriodY = 0;
    if (system.waveX) {
        pickWaveAmplitudeX = unit();
        pickWavePeriodX = unit();
    }
    if (system.waveY) {
        pickWaveAmplitudeY = unit();
        pickWavePeriodY = unit();
    }
    pickRotation = unit();
    born = instance.ticks_;
    death = born + life;
    frameOffset = system.frameChoice > 0 ? KRandom::rand() % 1000 : 0;
    return true;
}
