/*
 * Answers what a save archive asks of the running content: it turns names into scenes, elements,
 * script objects and inventory items, and supplies new values and arrays. Lookups inside a scene
 * return null without one, so the result of findScene can be passed on unchecked. Functions, tasks
 * and signals are created when absent, while elements and groups are only searched for.
 */
#include "Game/Content/Saves/HoContentSaveResolver.h"

#include "Core/Base/Containers/EProducer.h"
#include "Game/Content/Saves/HoSaveGames.h"
#include "Game/Content/Scenes/HoContentScenes.h"
#include "Game/Inventory/HoInventory.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

HoScene* HoContentSaveResolver::findScene(const char* fullName) {
    return fullName ? scenes_.findScene(fullName) : nullptr;
}

std::vector<const char*> HoContentSaveResolver::sceneNames() {
    std::vector<const char*> names;
    for (const auto& scene : scenes_)
        names.push_back(scene->fullName);
    return names;
}

// A lazy scene counts only once it has been set up; a scene that is not lazy counts at once.
bool HoContentSaveResolver::maySaveScene(HoScene* scene) { return scene && (!scene->lazy || scene->setUp); }

ESceneElement* HoContentSaveResolver::findElement(HoScene* scene, const char* name) {
    return scene ? scene->findElement(name) : nullptr;
}

ESceneGroup* HoContentSaveResolver::findGroup(HoScene* scene, const char* name) {
    return scene ? scene->findGroup(name) : nullptr;
}

HoScriptFunction* HoContentSaveResolver::findOrCreateFunction(HoScene* scene, const char* name) {
    return scene ? scene->scriptContext()->findOrCreateFunction(name) : nullptr;
}

HoScriptTask* HoContentSaveResolver::findOrCreateTask(HoScene* scene, const char* name) {
    return scene ? scene->scriptContext()->findOrCreateTask(name) : nullptr;
}

HoScriptSignal* HoContentSaveResolver::findOrCreateSignal(HoScene* scene, const char* name) {
    return scene ? scene->scriptContext()->findOrCreateSignal(name) : nullptr;
}

HoInventoryItem* HoContentSaveResolver::findInventoryItem(const char* name) {
    return name ? inventory_.findItemNamed(name) : nullptr;
}

EValue* HoContentSaveResolver::newValue() { return values_.allocate(); }

// Arrays come from the game context, so there are none without it.
EValueArray* HoContentSaveResolver::newArray() {
    HoScriptContext* game = scenes_.gameContext();
    return game ? game->newArray() : nullptr;
}

// The job's ownership passes to the writer; the caller must not use it afterwards.
void HoContentSaveResolver::queueSave(std::unique_ptr<HoSaveJob> job) { saveGames_.writer().queue(std::move(job)); }
