#pragma once

#include "Core/Base/Values/EValue.h"

class HoSaveResolver;

// How both save archives write and read a reference to an object of a value kind (element,
// group, scene, inventory item, sound, function, task, signal): by the full name of the scene
// that owns it (for the kinds that belong to a scene) and its own name.
struct HoSaveReference {
    const char* scene = nullptr; // null for scenes, inventory items and sounds
    const char* name = nullptr;

    // Element, group, function, task and signal references also carry their scene.
    static bool hasScene(EValueKind kind);
    // The names to write for an object (null gives two nulls). They come from the names hooks
    // the layers install (EValue::objectNames); a sound's is its resource name.
    static HoSaveReference of(EValueKind kind, const void* object);

    // The object the names denote now; null when a name is missing or nothing has it, or without
    // a resolver. Functions, tasks and signals are made when their scene exists.
    void* resolve(HoSaveResolver* resolver, EValueKind kind) const;
};
