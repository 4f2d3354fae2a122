/*
 * Turns saved names back into live objects by asking the host's scenes. Functions, tasks and
 * signals go through the scene's script context, which makes them when absent, so the scene passed
 * in must have one.
 */
#include "SceneSaveFixture.h"

#include "Script/Runtime/HoScriptContext.h"

HoScene* SceneSaveResolver::findScene(const char* fullName) { return fullName ? host_.findScene(fullName) : nullptr; }

std::vector<const char*> SceneSaveResolver::sceneNames() {
    std::vector<const char*> names;
    for (auto& scene : host_.scenes)
        names.push_back(scene->fullName);
    return names;
}

ESceneElement* SceneSaveResolver::findElement(HoScene* scene, const char* name) { return scene->findElement(name); }

ESceneGroup* SceneSaveResolver::findGroup(HoScene* scene, const char* name) { return scene->findGroup(name); }

HoScriptFunction* SceneSaveResolver::findOrCreateFunction(HoScene* scene, const char* name) {
    return scene->scriptContext()->findOrCreateFunction(name);
}

HoScriptTask* SceneSaveResolver::findOrCreateTask(HoScene* scene, const char* name) {
    return scene->scriptContext()->findOrCreateTask(name);
}

HoScriptSignal* SceneSaveResolver::findOrCreateSignal(HoScene* scene, const char* name) {
    return scene->scriptContext()->findOrCreateSignal(name);
}

// A deque leaves its elements in place when it grows at the end, so arrays handed out earlier stay
// valid.
EValueArray* SceneSaveResolver::newArray() { return &arrays_.emplace_back(); }
