/*
 * Registers with EValue how to name the elements, groups and scenes that values point at, and how
 * to tell the lifetime of the first two. The callbacks receive an untyped pointer and cast it
 * back, so each must be registered under the value kind whose objects it expects.
 */
#include "SceneObjects/Scene/HoSceneValueNames.h"

#include "Core/Base/Values/EValue.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoScene.h"

#include <mutex>

namespace {

template <class T>
const char* nameOf(const void* object) {
    return static_cast<const T*>(object)->name;
}

// Gives null for an object that belongs to no scene.
template <class T>
const char* sceneNameOf(const void* object) {
    const HoScene* scene = static_cast<const T*>(object)->scene;
    return scene ? scene->fullName : nullptr;
}

} // namespace

// The scene's main group is a member of the scene itself and outlives its clears.
uint32_t groupLifetimeOf(const ESceneGroup* group) {
    // A null group and one without a scene count as lasting for ever too.
    return group && group->scene && group != &group->scene->mainGroup ? group->scene->lifetime() : ELifetimes::kForever;
}

void installSceneValueNames() {
    static std::once_flag once;
    // Later calls, also from other threads, find the work done.
    std::call_once(once, [] {
        EValueObjectNames element;
        element.name = nameOf<ESceneElement>;
        element.sceneName = sceneNameOf<ESceneElement>;
        element.lifetime = [](const void* object) {
            return sceneLifetimeOf(static_cast<const ESceneElement*>(object));
        };
        EValue::setObjectNames(vtElement, element);
        EValueObjectNames group;
        group.name = nameOf<ESceneGroup>;
        group.sceneName = sceneNameOf<ESceneGroup>;
        group.lifetime = [](const void* object) { return groupLifetimeOf(static_cast<const ESceneGroup*>(object)); };
        EValue::setObjectNames(vtGroup, group);
        EValueObjectNames scene;
        scene.name = [](const void* object) { return static_cast<const HoScene*>(object)->fullName; };
        EValue::setObjectNames(vtScene, scene);
    });
}
