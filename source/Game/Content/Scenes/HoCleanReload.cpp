#include "Game/Content/Scenes/HoCleanReload.h"

#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>

namespace {

// Every init runs with "#singleplay" 1.
void rebuild(const std::vector<HoScene*>& scenes, HoScene& target, HoContent& owner) {
    // Code of other scenes that names functions of the reloaded tree keeps links by name, as
    // for a torn-down tree, and finds the new functions once the scripts are bound again.
    for (const auto& other : owner.scenes())
        if (std::find(scenes.begin(), scenes.end(), other.get()) == scenes.end())
            target.scriptContext()->detachFunctionReferences(other->scriptContext()->topBlock(), other.get());
    // A lazy scene never set up is built here, once: marked first, so that nothing the steps
    // look up in it sets it up on the way.
    for (HoScene* scene : scenes)
        scene->setUp = true;
    for (HoScene* scene : scenes)
        scene->clearForReload();
    for (HoScene* scene : scenes)
        scene->setupBackdrop();
    for (HoScene* scene : scenes)
        scene->applySettings();
    for (HoScene* scene : scenes)
        scene->scriptContext()->loadScripts();
    for (HoScene* scene : scenes)
        scene->scriptContext()->bind();
    for (HoScene* scene : scenes) {
        scene->findOrCreateVariable("#singleplay")->value->setNumber(1);
        scene->runScriptInit();
    }
    HoScene* root = target.findRootScene();
    for (const auto& scene : owner.scenes())
        if (scene->setUp && scene->findRootScene() == root)
            for (const auto& holder : owner.scenes())
                if (holder->setUp)
                    scene->scriptContext()->relinkFunctionReferences(holder.get());
}

} // namespace

namespace HoCleanReload {

std::vector<HoScene*> scenesOf(HoScene& target, HoContent& owner) {
    std::vector<HoScene*> scenes{&target};
    for (const auto& scene : owner.scenes())
        if (scene->parent == &target)
            scenes.push_back(scene.get());
    return scenes;
}

bool reload(HoScene& target, HoContent& owner) {
    const std::vector<HoScene*> scenes = scenesOf(target, owner);
    if (HoScene* running = HoScene::runningSceneOf(scenes)) {
        // Their code stops as at a reload; the memory it runs over goes when it returns.
        for (HoScene* scene : scenes)
            scene->scriptContext()->retire();
        running->waitForReturn(target, HoScene::SafePointWork::reload);
        return false;
    }
    HoParticlePools* particles = owner.particlePools();
    for (ESceneElement* element : heldPointers(target.mainGroup.members))
        if (element->particleInstance) {
            particles->giveInstance(element->particleInstance);
            element->particleInstance = nullptr;
        }
    rebuild(scenes, target, owner);
    return true;
}

} // namespace HoCleanReload
