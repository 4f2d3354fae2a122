/*
 * Puts a real scene from the fixtures folder under a host that answers both the scene and its
 * scripts. Script text goes into the scene's top block and runs its init at once; later work
 * happens in step. Errors and recorded lines pile up until a test takes them.
 */
#include "SceneCommandsFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Runtime/HoScriptContext.h"
#include "ScriptHostFixture.h"
#include "support/TestEnvironment.h"

#include <cstring>

namespace scenecommands {

SceneStage::SceneStage(const char* sceneName) {
    HoMainCommandTable::registerOnce();
    scripttest::registerTestCommands();
    // This list is shared by all stages, so lines left by an earlier test are dropped.
    scripttest::recorded.clear();
    scene = makeScene(sceneName);
}

// The caller owns the scene, but it keeps this stage as its host. Names and folder are set before
// the setup calls.
std::unique_ptr<HoScene> SceneStage::makeScene(const char* sceneName) {
    auto made = std::make_unique<HoScene>(this);
    made->localName = gameNames().intern(sceneName);
    made->fullName = made->localName;
    made->folder = gameNames().intern((std::string("tests/Game/Commands/fixtures/") + sceneName).c_str());
    made->isGameplay = true;
    made->setupBackdrop();
    made->applySettings();
    return made;
}

SceneStage::~SceneStage() = default;

void SceneStage::run(const std::string& text) {
    HoScriptContext* context = scene->scriptContext();
    context->parseText(text.c_str(), context->topBlock(), "room", false);
    context->bind();
    context->runInit();
}

void SceneStage::runAlone(const std::string& text) {
    // Only the command list is emptied; nothing else in the context is reset here.
    scene->scriptContext()->topBlock()->commands.clear();
    run(text);
}

void SceneStage::step(int count) {
    for (int i = 0; i < count; ++i) {
        // Busy tells of activity counted since the previous step's reset: a count of 2 makes this
        // step busy, and if nothing counts during it, the next is not.
        state.scriptBusy = state.activityCounter > 0;
        state.activityCounter = 0;
        scene->scriptContext()->tick();
        scene->advanceFrames();
        scene->updateAllAnimations();
        // By index, as the scene's own walk: an effect's end may take its companion off the list.
        for (int i = 0; i < scene->updateList().count(); ++i) {
            ESceneElement* element = scene->updateList()[i];
            element->tick();
            element->updateEffects();
        }
        pools.stepEffects();
    }
}

// The name must exist in the scene, as the result is dereferenced at once.
ESceneElement& SceneStage::element(const char* name) {
    return *scene->findElement(name);
}

ESceneGroup& SceneStage::group(const char* name) {
    return *scene->findGroup(name);
}

EValue* SceneStage::variable(const char* name) {
    return scene->scriptContext()->findOrCreateVariable(name)->value;
}

std::vector<std::string> SceneStage::takeErrors() {
    std::vector<std::string> out;
    // The swap leaves the member empty, so a second call returns only newer errors.
    out.swap(errors);
    return out;
}

std::vector<std::string> SceneStage::taken() {
    std::vector<std::string> out;
    out.swap(scripttest::recorded);
    return out;
}

HoScene* SceneStage::findScene(const char* name) const {
    // Null while the scene itself is being set up (its default tasks look scenes up).
    return name && scene && scene->fullName && std::strcmp(name, scene->fullName) == 0 ? scene.get() : nullptr;
}

HoScriptScene* SceneStage::findScriptScene(const char* name) {
    return findScene(name);
}

HoScriptContext* SceneStage::gameContext() {
    return scene ? scene->scriptContext() : nullptr;
}

} // namespace scenecommands
