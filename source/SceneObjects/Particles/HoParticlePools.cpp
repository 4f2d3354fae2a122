/*
 * Hands out recycled particle instances and runs the content set's effects. emitEffect takes an
 * instance, starts it and, if asked to retain it, adds it to running_, the list that stepping,
 * drawing and stopping walk. One that is not retained is left to the caller to give back.
 */
#include "SceneObjects/Particles/HoParticlePools.h"

#include "Core/App/HoEngine.h"

HoParticleSystemInstance* HoParticlePools::takeInstance(HoParticleSystem* definition) {
    HoParticleSystemInstance* instance = instances_.take();
    instance->reset(definition);
    instance->pools_ = this;
    return instance;
}

void HoParticlePools::giveInstance(HoParticleSystemInstance* instance) {
    if (!instance)
        return;
    instance->clear();
    instances_.give(instance);
}

HoParticleSystemInstance* HoParticlePools::emitEffect(HoParticleOwner* owner, bool looping, HoScene* scene,
                                                      HoParticleOwner* anchor, float offsetX, float offsetY,
                                                      float layer, bool retain) {
    if (!owner)
        return nullptr;
    HoParticleSystemInstance* instance = takeInstance(nullptr);
    instance->start(owner, looping, scene, anchor, offsetX, offsetY, layer);
    if (retain)
        running_.push_back(instance);
    return instance;
}

// The last entry fills the gap, so callers walk from the end: removing index 1 of 4 moves entry 3
// there, already visited, and the walk goes on to 0.
void HoParticlePools::removeEffect(size_t index) {
    giveInstance(running_[index]);
    running_[index] = running_.back();
    running_.pop_back();
}

void HoParticlePools::stopEffects(const HoParticleOwner* owner) {
    if (!owner)
        return;
    // The decrement inside the test lets the unsigned index handle 0 and an empty list.
    for (size_t i = running_.size(); i-- > 0;)
        if (running_[i]->owner.get() == owner)
            removeEffect(i);
}

void HoParticlePools::stepEffects() {
    // Lost owners are tested before update, so their instances are not stepped again.
    for (size_t i = running_.size(); i-- > 0;) {
        // An emitter whose element's scene was cleared stops with it.
        if (running_[i]->lostOwner()) {
            removeEffect(i);
            continue;
        }
        running_[i]->update(2);
        if (!running_[i]->alive)
            removeEffect(i);
    }
}

void HoParticlePools::renderSceneParticles(const HoScene* scene) {
    for (size_t i = running_.size(); i-- > 0;)
        if (running_[i]->scene == scene && running_[i]->layer == -1)
            running_[i]->render(1, false);
    if (HoEngine* engine = HoEngine::instance())
        engine->flushBatch();
}

void HoParticlePools::clearEffects() {
    while (!running_.empty())
        removeEffect(running_.size() - 1);
}
