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

template <class T>
const char* sceneNameOf(const void* object) {
    const HoScene* scene = static_cast<const T*>(object)->scene;
    return scene ? scene->fullName : nullptr;
}

// The scene's main group is a member of the scene itself and outlives its clears.
uint32_t groupLifetime(const void* object) {
    const auto* group = static_cast<const ESceneGroup*>(object);
    return group->scene && group != &group->scene->mainGroup ? group->scene->lifetime() : ELifetimes::kForever;
}

} // namespace

void installSceneValueNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        EValueObjectNames element;
        element.name = nameOf<ESceneElement>;
        element.sceneName = sceneNameOf<ESceneElement>;
        element.lifetime = [](const void* object) {
            const HoScene* scene = static_cast<const ESceneElement*>(object)->scene;
            return scene ? scene->lifetime() : ELifetimes::kForever;
        };
        EValue::setObjectNames(vtElement, element);
        EValueObjectNames group;
        group.name = nameOf<ESceneGroup>;
        group.sceneName = sceneNameOf<ESceneGroup>;
        group.lifetime = groupLifetime;
        EValue::setObjectNames(vtGroup, group);
        EValueObjectNames scene;
        scene.name = [](const void* object) { return static_cast<const HoScene*>(object)->fullName; };
        EValue::setObjectNames(vtScene, scene);
    });
}
