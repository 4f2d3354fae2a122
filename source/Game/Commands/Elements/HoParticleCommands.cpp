/*
 * Lets scripts switch, start and stop particle effects on scene elements, working through the
 * pools an element offers. The instance an element shows is held in its own fields, while other
 * effects are handed to the pools with a source element. Switching moves the shown instance into
 * the fading slot before a new one is taken, so the old effect can fade while its successor runs.
 * Where the element or the pools cannot be found, nothing is started.
 */
#include "Game/Commands/Elements/HoParticleCommands.h"

#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"

using namespace HoCommandArguments;

namespace {

// The content set's "particles" layer scene; null when there is none.
const HoScene* particlesLayer(const ESceneElement& element) {
    // A null result still works in the caller's comparison: with no layer found, an element that
    // has a scene counts as outside it.
    HoSceneHost* host = element.scene ? element.scene->host() : nullptr;
    return host ? host->findScene(HoEngine::intern("particles")) : nullptr;
}

// What "particles" emits with: an element outside the particles layer that shows particles
// it was given by another element hands on that element.
HoParticleOwner* particleSource(ESceneElement* source) {
    if (!source)
        return nullptr;
    HoParticleSystemInstance* shown = source->particleInstance;
    if (source->scene != particlesLayer(*source) && shown && shown->owner)
        return shown->owner.get();
    return source;
}

} // namespace

namespace HoParticleCommands {

void cmdParticles(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* target = elementArgument(context, command, 0);
    if (!target)
        return;
    // Resolved before the target's instance is moved aside: when both parameters name one element,
    // the owner of what it shows could not be read afterwards.
    HoParticleOwner* source = particleSource(elementIn(context, command, 1));
    HoParticlePools* pools = target->particlePools();
    if (target->particleInstance) {
        // An extra instance still fading would be stranded outside the pools: it goes back now.
        if (target->extraParticles && pools)
            pools->giveInstance(target->extraParticles);
        target->extraParticles = target->particleInstance;
        target->particleInstance = nullptr;
        target->extraParticles->looping = false;
        target->extraParticles->emissionDone = true;
        const int ticks = ticksOf(read(context, command, 2), 50);
        // 50 ticks give a step of 1 / 50 = 0.02; zero or negative ticks give 0 instead of a
        // division by zero.
        target->extraParticlesFadeStep = ticks > 0 ? 1.0f / static_cast<float>(ticks) : 0;
    }
    // Without a source the old particles are still set fading, and no new ones follow.
    if (source && pools) {
        target->particleInstance = pools->takeInstance(nullptr);
        target->particleInstance->start(source, true, nullptr, target, 0, 0, -1);
    }
}

void cmdEmit(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* source = elementArgument(context, command, 0);
    ESceneElement* anchor = elementArgument(context, command, 1);
    HoParticlePools* pools = source ? source->particlePools() : nullptr;
    if (!anchor || !pools)
        return;
    float x = numberOr(read(context, command, 2), 0);
    float y = numberOr(read(context, command, 3), 0);
    const bool follow = numberOr(read(context, command, 4), 0) == 1;
    if (!follow) {
        // Placed once in the scene: the particles stay where they were emitted.
        x += EValue::readNumber(&anchor->transform.x);
        y += EValue::readNumber(&anchor->transform.y);
    }
    const bool looping = numberOr(read(context, command, 5), 0) >= 0.5f;
    const float layer = numberOr(read(context, command, 6), -1);
    // With x offset 20 and an anchor at x 300, a following effect gets 20 and the anchor, a fixed
    // one gets 320 and no anchor.
    pools->emitEffect(source, looping, context.scene()->scriptScene(), follow ? anchor : nullptr, x, y, layer, true);
}

void cmdPreEmit(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementIn(context, command, 0);
    if (element && element->particleInstance && element->particleInstance->started)
        element->particleInstance->preEmit();
}

void cmdEmitStop(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementIn(context, command, 0);
    HoParticlePools* pools = element ? element->particlePools() : nullptr;
    if (pools)
        pools->stopEffects(element);
}

} // namespace HoParticleCommands
