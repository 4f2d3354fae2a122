#pragma once

#include "Core/Base/Containers/ERecycler.h"
#include "SceneObjects/Particles/HoParticle.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include <vector>

class HoParticleSystem;
class HoScene;

// A content set's particle storage: the particles and the instances of every effect it runs,
// recycled and never freed one by one; all of them die with the pools. The content set owns
// one and hands it to its scenes; "particle_multiplier" (0..1) scales every emission.
//
// It also keeps the set's running effects: instances started on an element outside the
// element's own particles, stepped by the set, drawn by their scene (a layer puts one in the
// scene's draw order, layer -1 draws it after the scene's elements).
class HoParticlePools {
public:
    HoParticle* takeParticle() { return particles_.take(); }
    void giveParticle(HoParticle* particle) { particles_.give(particle); }

    // An instance of the definition (null: its owner's), reset and not started.
    HoParticleSystemInstance* takeInstance(HoParticleSystem* definition);
    // Returns the instance's particles and its children's, then keeps it for the next take.
    // The caller forgets it.
    void giveInstance(HoParticleSystemInstance* instance);

    // Made ahead onto the free lists, so that the first effects take them without allocating.
    void reserve(int particles, int instances) {
        particles_.reserve(particles);
        instances_.reserve(instances);
    }

    int freeParticles() const { return particles_.freeCount(); }
    int freeInstances() const { return instances_.freeCount(); }

    float multiplier = 1;

    // Takes an instance and starts it (see HoParticleSystemInstance::start); with retain it
    // joins the running effects. Null for a null owner.
    HoParticleSystemInstance* emitEffect(HoParticleOwner* owner, bool looping, HoScene* scene, HoParticleOwner* anchor,
                                         float offsetX, float offsetY, float layer, bool retain);
    // Every running effect of owner goes back (the last one takes its place in the list).
    void stopEffects(const HoParticleOwner* owner);
    // One emitting step of every running effect, the last first; a dead one goes back.
    void stepEffects();
    // Draws the running effects of scene without a layer at alpha 1, the last first, then
    // ends the engine's open batch.
    void renderSceneParticles(const HoScene* scene);
    // Every running effect goes back.
    void clearEffects();
    const std::vector<HoParticleSystemInstance*>& runningEffects() const { return running_; }

private:
    void removeEffect(size_t index);

    std::vector<HoParticleSystemInstance*> running_; // taken from instances_
    ERecycler<HoParticle> particles_;
    ERecycler<HoParticleSystemInstance> instances_;
};
