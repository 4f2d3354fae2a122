/*
 * Owns a content set's scenes and keeps raw pointers to those that play a role. Scenes enter
 * through add(), and bindLayers() can find only those already added. The main and active scene
 * setters also write the choice into the script state's cells, which may still be null. clear()
 * ends the scenes and drops the role pointers along with them.
 */
#include "Game/Content/Scenes/HoContentScenes.h"

#include "Core/Base/Values/EValue.h"
#include "Core/Base/Names/HoNames.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptState.h"

#include <iterator>

namespace {

// Paired by index with the slots in bindLayers(), so both lists must keep the same order.
const char* const kLayerNames[] = {"images", "hud", "over_hud", "system_messages", "journal",
                                   "particles", "inventory_scene", "pointers"};

} // namespace

HoContentScenes::HoContentScenes(HoScriptState& state) : state_(state) {}

HoContentScenes::~HoContentScenes() {
    clear();
}

HoScene* HoContentScenes::findScene(const char* sceneName) const {
    // Full names are interned, so comparing pointers is enough below, and a name that was never
    // interned belongs to no scene.
    const char* interned = sceneName ? gameNames().findName(sceneName) : nullptr;
    if (!interned)
        return nullptr;
    for (const auto& scene : scenes_)
        if (scene->fullName == interned)
            return scene.get();
    return nullptr;
}

HoScriptContext* HoContentScenes::gameContext() const {
    return gameScene_ ? gameScene_->scriptContext() : nullptr;
}

HoScene* HoContentScenes::add(std::unique_ptr<HoScene> scene) {
    HoScene* added = scene.get();
    if (added)
        scenes_.push_back(std::move(scene));
    return added;
}

void HoContentScenes::bindLayers() {
    HoScene** slots[] = {&layers_.images,  &layers_.hud,       &layers_.overHud,   &layers_.systemMessages,
                         &layers_.journal, &layers_.particles, &layers_.inventory, &layers_.pointers};
    // The assignment also stores a null result, so binding again clears a layer whose scene is
    // gone.
    for (size_t i = 0; i < std::size(kLayerNames); ++i)
        if ((*slots[i] = findScene(kLayerNames[i])))
            (*slots[i])->keepForTheSet();
    if (layers_.particles)
        layers_.particles->isSystem = true;
}

void HoContentScenes::setGameScene(HoScene* scene) {
    gameScene_ = scene;
    if (scene)
        scene->keepForTheSet();
}

void HoContentScenes::setMainScene(HoScene* scene) {
    mainScene_ = scene;
    if (state_.mainSceneCell)
        state_.mainSceneCell->setScene(scene);
    // The root is one step up, not the topmost ancestor: for a scene two levels deep it is the
    // direct parent.
    if (state_.rootSceneCell)
        state_.rootSceneCell->setScene(scene && scene->parent ? scene->parent : scene);
}

void HoContentScenes::setActiveScene(HoScene* scene) {
    activeScene_ = scene;
    if (state_.activeSceneCell) {
        if (scene)
            state_.activeSceneCell->setScene(scene);
        else
            state_.activeSceneCell->setNone();
    }
}

void HoContentScenes::clear() {
    for (auto& scene : scenes_)
        scene->deactivate();
    scenes_.clear();
    gameScene_ = mainScene_ = activeScene_ = nullptr;
    layers_ = {};
}
