// The sounds a scene's scripts hold a reference on.
#include "Core/Base/Names/HoNames.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoResourceManager.h"
#include "Script/HoScriptHost.h"
#include "Script/Runtime/HoScriptContext.h"

// A yes from the host settles it. Otherwise this context's "#runtime_loading" variable must hold
// exactly the number 1: an unknown name, a missing variable or cell, another kind or a number such
// as 2 all mean off.
bool HoScriptContext::runtimeLoading() {
    if (host_ && host_->runtimeSoundLoading())
        return true;
    const char* name = gameNames().findName("#runtime_loading");
    HoScriptVariable* variable = name ? variables_.find(name) : nullptr;
    return variable && variable->value && variable->value->kind() == vtNumber && variable->value->number() == 1;
}

namespace {

// Drops one reference, never below none.
void dropReference(HoResourceManager* resources, HoSound* sound) {
    if (resources && sound->useCount > 0)
        resources->release(sound);
}

} // namespace

void HoScriptContext::loadSound(HoSound* sound) {
    HoResourceManager* resources = host_ ? host_->scriptResources() : nullptr;
    if (!sound || !resources)
        return;
    // With runtime loading on, a marked sound that is still referenced gets no second reference.
    // The count is tested too, so a mark left on a sound at zero does not block a new load.
    if (runtimeLoading()) {
        if (sound->scriptHeld && sound->useCount > 0)
            return;
        sound->scriptHeld = true;
    }
    resources->addRef(sound);
    sounds_.append(sound);
}

void HoScriptContext::unloadSound(HoSound* sound) {
    // Only a listed sound gives up a reference, so an unload without a load here leaves other
    // holders' references alone.
    if (!sound || sounds_.indexOf(sound) < 0)
        return;
    dropReference(host_ ? host_->scriptResources() : nullptr, sound);
    sounds_.remove(sound);
}

void HoScriptContext::releaseSounds() {
    HoResourceManager* resources = host_ ? host_->scriptResources() : nullptr;
    bool runtime = runtimeLoading();
    for (HoSound* sound : sounds_) {
        if (runtime)
            sound->scriptHeld = false;
        dropReference(resources, sound);
    }
    sounds_.clear();
}
