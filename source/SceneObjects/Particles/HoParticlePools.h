#pragma once

#include "Core/Base/ERecycler.h"
#include "SceneObjects/Particles/HoParticle.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

class HoParticleSystem;

// A content set's particle storage: the particles and the instances of every effect it runs,
// recycled and never freed one by one; all of them die with the pools. The content set owns
// one and hands it to its scenes; "particle_multiplier" (0..1) scales every emission.
class HoParticlePools {
public:
    HoParticle* takeParticle() { return particles_.take(); }
    void giveParticle(HoParticle* particle) { particles_.give(particle); }

    // An instance of the definition (null: its owner's), reset and not started.
    HoParticleSystemInstance* takeInstance(HoParticleSystem* definition);
    // Returns the instance's particles and its children's, then keeps it for the next take.
    // The caller forgets it.
    void giveInstance(HoParticleSystemInstance* instance);

    int freeParticles() const { return particles_.freeCount(); }
    int freeInstances() const { return instances_.freeCount(); }

    float multiplier = 1;

private:
    ERecycler<HoParticle> particles_;
    ERecycler<HoParticleSystemInstance> instances_;
};
