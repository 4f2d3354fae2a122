// An element named "x.particles" emits the particles of that definition: set up once, ticked
// with the element, drawn in place of its image.
#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Particles/HoParticleVisibility.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A bare ".particles" does not match, since the name must be longer than the suffix; "x.particles"
// has 11 characters against 10 and is compared from offset 1.
bool namesParticles(const char* shortName) {
    static constexpr char kSuffix[] = ".particles";
    constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
    const size_t length = shortName ? std::strlen(shortName) : 0;
    return length > kSuffixLength && std::strcmp(shortName + length - kSuffixLength, kSuffix) == 0;
}

} // namespace

void ESceneElement::setupParticles() {
    HoEngine* engine = HoEngine::instance();
    if (!namesParticles(shortName) || !engine || !engine->resources)
        return;
    const std::string path = HoParticleSystem::folder(*engine->resources) + shortName;
    // Without its definition the element emits nothing.
    const bool written = KResource::exists(path);
    // A missing definition is only reported; the resource manager is still asked, and only a null
    // system ends the set-up.
    if (!written)
        reportAtRecord("particle definition " + path + " of element " + name + " does not exist");
    particleSystem = engine->resources->getParticleSystem(path.c_str());
    if (!particleSystem)
        return;
    // An effect without a picture draws its particles with the element's: with neither, none shows.
    if (written && !particleSystem->unusable && !renderable && !particlesHaveOwnPicture(*particleSystem))
        reportAtRecord("element " + std::string(name) + " shows none of its particles: its effect " + path +
                       " names no picture (an I line), and the element has none of its own (an I record) to draw "
                       "them with");
    hasParticles = true;
    // The instance is only taken here; the first tickParticles that finds the element visible
    // starts it.
    takeFreshParticles();
}

// Returns whatever the element holds before taking one instance; without pools the element ends up
// with none.
void ESceneElement::takeFreshParticles() {
    giveBackParticles();
    if (HoParticlePools* pools = particlePools())
        particleInstance = pools->takeInstance(nullptr);
}

// Both pointers become null even when no pools can be reached, so callers may rely on the element
// holding no instance afterwards.
void ESceneElement::giveBackParticles() {
    HoParticlePools* pools = particlePools();
    for (HoParticleSystemInstance** instance : {&particleInstance, &extraParticles}) {
        if (*instance && pools)
            pools->giveInstance(*instance);
        *instance = nullptr;
    }
}

// Emits with source as the owner while this element stays the one passed along as the shower. A
// null source or missing pools leave the current instance untouched.
void ESceneElement::showParticlesOf(ESceneElement* source) {
    HoParticlePools* pools = particlePools();
    if (!source || !pools)
        return;
    if (particleInstance)
        pools->giveInstance(particleInstance);
    particleInstance = pools->takeInstance(nullptr);
    particleInstance->start(source, true, nullptr, this, 0, 0, -1);
}

// The save reads this to record whose particles are shown; null when there is no instance, or its
// owner is gone or is not an element.
ESceneElement* ESceneElement::particlesOwner() const {
    return particleInstance ? dynamic_cast<ESceneElement*>(particleInstance->owner.get()) : nullptr;
}

bool ESceneElement::emitsParticles() const {
    return particleInstance && !particleInstance->lostOwner();
}

// Called after a save is read. When the state already matches, the running instance is kept
// instead of being replaced by a fresh one.
void ESceneElement::restoreEmitting(bool emitting) {
    if (emitting == emitsParticles())
        return;
    if (emitting)
        takeFreshParticles();
    else
        giveBackParticles();
}

// The copy shares the source's particle system but takes an instance of its own, because an
// instance goes back to the pool through one holder. The source's extra particles are not carried
// over, only their fade step.
void ESceneElement::copyParticlesFrom(const ESceneElement& source) {
    giveBackParticles();
    particleSystem = source.particleSystem;
    extraParticlesFadeStep = source.extraParticlesFadeStep;
    HoParticlePools* pools = particlePools();
    if (source.particleInstance && pools)
        particleInstance = pools->takeInstance(nullptr);
}

void ESceneElement::loadParticleResources() {
    HoEngine* engine = HoEngine::instance();
    if (!particleSystem || !engine || !engine->resources)
        return;
    // The reference is taken before the images and given up after them in unloadParticleResources,
    // so the system is held for as long as its images are. Each load needs one matching unload.
    engine->resources->addRef(particleSystem);
    particleSystem->acquireImages();
}

void ESceneElement::unloadParticleResources() {
    HoEngine* engine = HoEngine::instance();
    if (!particleSystem || !engine || !engine->resources)
        return;
    particleSystem->releaseImages();
    engine->resources->release(particleSystem);
}

void ESceneElement::tickParticles() {
    if (!visible || (scene && scene->applyingSettings)) {
        // Hidden: the particles go; the instance starts again when the element shows.
        if (particleInstance) {
            // Ownership returns to this element, so particles borrowed through showParticlesOf do
            // not stay linked to their source once hidden.
            particleInstance->setOwner(this);
            particleInstance->clear();
        }
        // Leaving here also skips the extra particles, which neither move nor fade while the
        // element is hidden.
        return;
    }
    HoParticlePools* pools = particlePools();
    if (particleInstance) {
        const float playValue = EValue::readNumber(&play);
        if (!particleInstance->started) {
            particleInstance->start(this, true, nullptr, this, 0, 0, -1);
            // Pre-emission happens only on the tick that starts the instance, and only if it is
            // active and playing at that moment.
            if (playValue > 0.5f && roundToInt(EValue::readNumber(&active)) > 0)
                particleInstance->preEmit();
        }
        // A negative "active" is a one-time request to clear: -1 wipes the particles and becomes
        // 0, so the update below gets 0 and the next tick does not clear again.
        if (roundToInt(EValue::readNumber(&active)) < 0) {
            particleInstance->clear();
            active.setNumber(0);
        }
        // An inactive element passes 0 but is still updated, so that particles already out can
        // finish. When active, play 1 gives 2 and play 0 gives 0.
        particleInstance->update(roundToInt(EValue::readNumber(&active)) >= 1 ? roundToInt(playValue * 2) : 0);
        // A finished instance goes back to the pool and the pointer is cleared, so later ticks
        // skip this block until another instance is taken.
        if (!particleInstance->alive) {
            if (pools)
                pools->giveInstance(particleInstance);
            particleInstance = nullptr;
        }
    }
    if (extraParticles) {
        extraParticles->update(1);
        if (extraParticles->alive) {
            // Fades by a fixed step per tick and stops at zero: 0.05 less a step of 0.1 gives 0,
            // not -0.05.
            extraParticles->alphaFactor = std::max(0.0f, extraParticles->alphaFactor - extraParticlesFadeStep);
        } else {
            if (pools)
                pools->giveInstance(extraParticles);
            extraParticles = nullptr;
        }
    }
}

// The caller's opacity multiplies the element's computed one, so 0.5 and 0.5 draw at 0.25. The
// extra particles are drawn first and lie beneath the element's own.
void ESceneElement::drawParticles(float drawAlpha) {
    const float shown = drawAlpha * EValue::readNumber(&alpha);
    if (extraParticles)
        extraParticles->render(shown, false);
    if (particleInstance)
        particleInstance->render(shown, false);
}

void ESceneElement::readParticleState(HoParticleOwnerState& state) const {
    state.absX = EValue::readNumber(&transform.x);
    state.absY = EValue::readNumber(&transform.y);
    state.absScaleX = EValue::readNumber(&transform.scaleX);
    state.absScaleY = EValue::readNumber(&transform.scaleY);
    state.absAngle = EValue::readNumber(&transform.angle);
    state.alpha = EValue::readNumber(&alpha);
    // Forced RGBA wins over forced RGB when both are set; either one replaces all three colour
    // values below. Only the value 2 says that the forced alpha belongs to the colour.
    state.forcedColour = forcedRgba ? 2 : forcedRgb ? 1 : 0;
    state.red = state.forcedColour ? forcedR : EValue::readNumber(&r);
    state.green = state.forcedColour ? forcedG : EValue::readNumber(&g);
    state.blue = state.forcedColour ? forcedB : EValue::readNumber(&b);
    state.forcedAlpha = forcedA;
}

// Null while the element has no scene or the scene has no host, so the callers check the result
// before using it.
HoParticlePools* ESceneElement::particlePools() const {
    HoSceneHost* host = scene ? scene->host() : nullptr;
    return host ? host->particlePools() : nullptr;
}

// Tells the scene's scripts that emission began, passing this element; without a scene nothing is
// called.
void ESceneElement::emitStarted() {
    if (scene)
        scene->callFunction("e_emit_started", this);
}
