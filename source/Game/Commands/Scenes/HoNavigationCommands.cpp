#include "Game/Commands/Scenes/HoNavigationCommands.h"

#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoContentCommands.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommand.h"

#include <algorithm>
#include <vector>

using namespace HoCommandArguments;
using HoContentCommands::contentOf;

namespace {

// The scene goto_clean reloads; null for none. May switch the content set at once.
HoScene* cleanTarget(HoScriptContext& context, HoScriptCommand& command, HoContent& content) {
    HoEngine& engine = *content.engine();
    const EValue* first = read(context, command, 0);
    const char* sceneName = textOf(first);
    auto startIn = [sceneName](HoContent& next) {
        HoScene* scene = sceneName ? next.scenes().findScene(sceneName) : nullptr;
        next.requestedScene = scene ? HoEngine::intern(sceneName) : nullptr;
        return scene;
    };
    if (auto* next = static_cast<HoContent*>(engine.next()))
        return startIn(*next);
    if (HoScene* scene = first ? first->asScene() : nullptr)
        return scene;
    const char* contentName = textOf(read(context, command, 1));
    if (!sceneName || !contentName)
        return nullptr;
    engine.contentThreadMain(contentName);
    if (auto* next = static_cast<HoContent*>(engine.next()))
        return startIn(*next);
    return content.scenes().findScene(sceneName);
}

// Empties the scenes (their old scripts retired) and builds them again from their files, each
// step for all of them before the next; every init runs with "#singleplay" 1.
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

namespace HoNavigationCommands {

void cmdGotoClean(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = contentOf(context);
    if (!content)
        return;
    HoScene* target = cleanTarget(context, command, *content);
    if (!target)
        return;
    auto* next = static_cast<HoContent*>(content->engine()->next());
    HoContent& owner = next ? *next : *content;
    // The game scene, the interface layers and the items' frames hold what the content set uses
    // all the time (its cells, the hud's pictures, the bar's frames): made once per set.
    if (target->staysForTheSet()) {
        context.reportError(std::string("goto_clean cannot reload ") + (target->fullName ? target->fullName : "") +
                            ": the game scene and the interface scenes stay as they are for the whole set");
        return;
    }
    std::vector<HoScene*> scenes{target};
    for (const auto& scene : owner.scenes())
        if (scene->parent == target)
            scenes.push_back(scene.get());
    for (HoScene* scene : scenes)
        if (scene->scriptInitRunning()) {
            context.reportError(std::string("goto_clean cannot reload ") + (target->fullName ? target->fullName : "") +
                                " while its init runs: it would run again without end");
            return;
        }
    HoParticlePools* particles = owner.particlePools();
    for (ESceneElement* element : heldPointers(target->mainGroup.members))
        if (element->particleInstance) {
            particles->giveInstance(element->particleInstance);
            element->particleInstance = nullptr;
        }
    rebuild(scenes, *target, owner);
    if (next)
        content->transition().gotoScene(nullptr, nullptr);
    else
        content->transition().gotoScene(target, nullptr);
}

void cmdCheckLocationTasks(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = contentOf(context);
    EValue* result = write(context, command, 0);
    if (!content)
        return;
    HoScene* scene = HoContentCommands::sceneArgument(*content, read(context, command, 1));
    if (!scene)
        context.reportError("input scene is invalid or missing!");
    content->hints().checkLocationTasks(result, scene);
}

void cmdClearPanTarget(HoScriptContext& context, HoScriptCommand& command) {
    command.groupArgument(context);
}

} // namespace HoNavigationCommands
