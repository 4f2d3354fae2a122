/*
 * Turns an object into the names a save holds and those names back into an object. The archive
 * writes what of gives and later hands the same names to resolve, so hasScene has to agree with
 * the kinds that resolve looks up inside a scene.
 */
#include "Core/Saves/HoSaveReference.h"

#include "Core/Media/HoSound.h"
#include "Core/Saves/HoSaveResolver.h"

bool HoSaveReference::hasScene(EValueKind kind) {
    return kind == vtElement || kind == vtGroup || kind == vtFunction || kind == vtTask || kind == vtSignal;
}

HoSaveReference HoSaveReference::of(EValueKind kind, const void* object) {
    HoSaveReference names;
    if (!object)
        return names;
    if (kind == vtSound) {
        names.name = static_cast<const HoSound*>(object)->name;
        return names;
    }
    // A kind whose hooks are not installed leaves its names null, and resolve then gives null for
    // it.
    const EValueObjectNames& hooks = EValue::objectNames(kind);
    if (hooks.name)
        names.name = hooks.name(object);
    if (hasScene(kind) && hooks.sceneName)
        names.scene = hooks.sceneName(object);
    return names;
}

void* HoSaveReference::resolve(HoSaveResolver* resolver, EValueKind kind) const {
    if (!resolver || !name || (hasScene(kind) && !scene))
        return nullptr;
    // These kinds are settled before the scene look-up, because their scene name is null.
    switch (kind) {
    case vtScene:
        return resolver->findScene(name);
    case vtInventoryItem:
        return resolver->findInventoryItem(name);
    case vtSound:
        return resolver->findSound(name);
    default:
        break;
    }
    HoScene* owner = resolver->findScene(scene);
    if (!owner)
        return nullptr;
    switch (kind) {
    case vtElement:
        return resolver->findElement(owner, name);
    case vtGroup:
        return resolver->findGroup(owner, name);
    case vtFunction:
        return resolver->findOrCreateFunction(owner, name);
    case vtTask:
        return resolver->findOrCreateTask(owner, name);
    case vtSignal:
        return resolver->findOrCreateSignal(owner, name);
    default:
        return nullptr;
    }
}
