#include "SceneObjects/Particles/HoParticlePools.h"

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
