#pragma once

#include "Core/Base/Values/ELifetimes.h"

#include <cstdint>

class HoRenderable;
class HoParticlePools;
class HoParticleSystem;

// An element as a particle instance sees it, read once per step or draw.
struct HoParticleOwnerState {
    float absX = 0;
    float absY = 0;
    float absScaleX = 1;
    float absScaleY = 1;
    float absAngle = 0;
    float alpha = 1;
    // Colour: 0 the "r", "g", "b" cells, 1 forced colour, 2 forced colour and alpha.
    int forcedColour = 0;
    float red = 1;
    float green = 1;
    float blue = 1;
    float forcedAlpha = 1;
};

// What a particle instance reads of the element that emits it (its owner) and of the element
// its particles are placed on (its anchor). Scene elements answer it; the instance holds the
// object through its lifetime (HoParticleOwnerLink), so an element of a cleared scene reads as
// gone.
class HoParticleOwner {
public:
    virtual void readParticleState(HoParticleOwnerState& state) const = 0;
    // The element's own particle definition; null when it has none.
    virtual HoParticleSystem* particleDefinition() const = 0;
    // The element's image; null when it has none.
    virtual HoRenderable* particleOwnerImage() const = 0;
    // The content set's particle storage; null when the element's scene has no content set
    // (nothing can be emitted then).
    virtual HoParticlePools* particlePools() const = 0;
    // A looping emission restarted: the scene's "e_emit_started" with this element.
    virtual void emitStarted() = 0;
    // The lifetime of the memory the object lives in (ELifetimes): its scene's for an element.
    virtual uint32_t particleOwnerLifetime() const { return ELifetimes::kForever; }

protected:
    ~HoParticleOwner() = default;
};
