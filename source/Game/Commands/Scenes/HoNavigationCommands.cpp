#include "Game/Commands/Scenes/HoNavigationCommands.h"

#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoContentCommands.h"
#include "Game/Content/Scenes/HoCleanReload.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommand.h"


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
    for (HoScene* scene : HoCleanReload::scenesOf(*target, owner))
        if (scene->scriptInitRunning()) {
            context.reportError(std::string("goto_clean cannot reload ") + (target->fullName ? target->fullName : "") +
                                " while its init runs: it would run again without end");
            return;
        }
    // Asked from the scene's own code (an event of its game), it waits for that code to return.
    if (!HoCleanReload::reload(*target, owner))
        return;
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
