// The update step: the ticks a frame owes and the fixed order of one tick.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Platform/Video/KVideoManager.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

using namespace HoSceneValues;

namespace {

constexpr double kTickSeconds = 0.01;

// The interface update: unless "##paused", the bar's fades and flights, the hud message, the
// penalty effect on the pointer and the set's own effects; "##paused" ends the item's plate.
void updateInterface(HoContent& content) {
    HoScene* mainScene = content.scenes().mainScene();
    if (!holds(content.cells().paused(), 1)) {
        const bool hudShown = mainScene && !isNonZero(cell(mainScene, "#no_hud"));
        if (hudShown && content.scenes().activeScene()) {
            if (!mainScene->isHo)
                content.inventory().fadeInventoryItems();
            content.flights().updatePickAnimations();
        }
        if (hudShown)
            content.hudMessage().updateMessage();
        content.input().updatePenaltyEffect();
        content.particlePools()->stepEffects();
    } else {
        // A picked item's name plate is drawn over everything, the fade included, so it would lie
        // over the pause menu: it goes with the pause.
        content.tooltips().endItemTooltip();
    }
    content.tooltips().step();
}

} // namespace

void HoContent::update() {
    HoGame* game = engine_->game;
    int steps = forcedSteps != 0 ? forcedSteps : game->stepsDue;
    forcedSteps = 0;
    tickState_.advance(game->frameMilliseconds);
    for (int i = 0; i < steps; ++i) {
        forEachLiveScene([](HoScene& scene) { scene.updateAllAnimations(); });
        tick();
        // Let the engine_ swap in the waiting set before the old one runs further.
        if (transitionState == kTransitionSwitch && engine_->hasNext())
            break;
    }
}

void HoContent::tick() {
    tickState_.countTick();
    if (engine_->videoManager)
        engine_->videoManager->update(kTickSeconds);
    transition_.updateTransition();
    miniScenes_.updateMiniScenes();
    chooseActiveScene();
    input_.resetHovers();
    input_.routeInput();
    forEachLiveScript([](HoScriptContext& context) { context.tickDelayedClosures(); });
    forEachLiveScript([](HoScriptContext& context) { context.tickSignals(); });
    forEachLiveScript([](HoScriptContext& context) { context.fireWaitingClosures(); });
    miniScenes_.fireWaitsOnCloses();
    forEachLiveScript([](HoScriptContext& context) { context.run(); });
    forEachLiveScript([](HoScriptContext& context) { context.endTick(); });
    closedScenes_.clear();
    input_.handleMissClick();
    updateInterface(*this);
    forEachLiveScene([](HoScene& scene) { scene.tick(); });
    inventory_.scrollInventory();
    pointer_.updatePointerEffects();
    input_.updateHoverSounds();
    music_.updateSound();
    input_.raiseWheelSignals();
    // By index, reading again at each step: a tickable's step may add tickables (reached in this
    // walk) or remove them (marked, swept after it).
    tickingTickables_ = true;
    for (int i = 0; i < tickables_.count(); ++i)
        if (ETickable* tickable = tickables_[i])
            tickable->tick();
    tickingTickables_ = false;
    while (tickables_.indexOf(nullptr) >= 0)
        tickables_.removeOrdered(nullptr);
    engine_->input.endTick();
    engine_->resources->releaseFinishedSounds();
    if (options_.lazyLoad)
        saveGames_.runDeferredSave();
    // Script contexts retired by a clean reload during the tick go now.
    for (const auto& scene : scenes_)
        scene->dropRetired();
}

void HoContent::removeTickable(ETickable* tickable) {
    const int at = tickable ? tickables_.indexOf(tickable) : -1;
    if (at >= 0 && tickingTickables_)
        tickables_[at] = nullptr;
    else if (at >= 0)
        tickables_.removeAt(at);
}

void HoContent::chooseActiveScene() {
    // The pending work of elements and scripts (one counter) blocks input like a transition.
    tickState_.settle(scriptState_.activityCounter, scriptState_.completedTasks, transitionState != kTransitionNone,
                      miniScenes_.changingCount());
    // Only the scripts' own pending work holds back event blocks: a click while an item flies
    // to the bar, or while a task settles, is still the player's.
    scriptState_.scriptBusy = scriptState_.activityCounter > 0;
    scriptState_.activityCounter = 0;
    scriptState_.completedTasks = 0;

    // A close-up whose close has ended is off the screen: what shows under it takes input, and
    // "##active_scene" says so before the frame is drawn. Its own scripts still get
    // this tick, in which its "on closed" runs, also one that another close-up stands in front
    // of or that a scene change closed at once.
    const EMiniSceneInfo* open = miniScenes_.frontNotClosed();
    HoScene* chosen = open ? open->scene : scenes_.mainScene();
    miniScenes_.takeLastTicks(closedScenes_);
    if (scenes_.activeScene() && chosen != scenes_.activeScene()) {
        if (!holds(cell(chosen, "#non_blocking"), 1))
            scenes_.activeScene()->pauseVideos();
        if (chosen)
            chosen->resumeVideos();
    }
    scenes_.setActiveScene(chosen);
    if (HoScriptContext* game = scenes_.gameContext()) {
        game->findOrCreateSignal(tickState_.waiting() ? "waiting" : "idle")->pending = 1;
        game->findOrCreateSignal("always")->pending = 1;
    }
}

void HoContent::forEachLiveScene(const std::function<void(HoScene&)>& operation) {
    auto apply = [&operation](HoScene* scene) {
        if (scene)
            operation(*scene);
    };
    auto applyToRecord = [&apply](const EMiniSceneInfo& record) { apply(record.scene); };
    const HoContentLayers& layers = scenes_.layers();
    apply(scenes_.gameScene());
    if (holds(cells_.paused(), 1)) {
        apply(miniScenes_.front());
    } else {
        if (scenes_.mainScene() && !miniScenes_.isMainSceneCovered()) {
            if (transition_.crossFadesToTarget())
                apply(transition_.target());
            apply(scenes_.mainScene());
        }
        // One walk over both lists: a close-up that a tick opens is first ticked in the next.
        HoMiniScenes::Walk walk(miniScenes_);
        walk.each(miniScenes_.bottom(), applyToRecord);
        if (scenes_.mainScene() && !isNonZero(cell(scenes_.mainScene(), "#no_hud")))
            apply(layers.hud);
        walk.each(miniScenes_.top(), applyToRecord);
    }
    apply(layers.overHud);
    apply(layers.systemMessages);
    apply(layers.pointers);
    if (fadeAlpha < 1)
        apply(cells_.transitionScene());
}

void HoContent::forEachLiveScript(const std::function<void(HoScriptContext&)>& operation) {
    auto apply = [&operation](HoScene* scene) {
        if (scene && scene->scriptContext())
            operation(*scene->scriptContext());
    };
    const HoContentLayers& layers = scenes_.layers();
    apply(scenes_.gameScene());
    if (scenes_.mainScene() && scenes_.activeScene() && scenes_.activeScene() != scenes_.mainScene() &&
        numberOr(cell(scenes_.activeScene(), "#non_blocking"), 0) > 0)
        apply(scenes_.mainScene());
    // By index: the list is the tick's own, and no step adds to it.
    for (size_t i = 0; i < closedScenes_.size(); ++i)
        apply(closedScenes_[i]);
    apply(scenes_.activeScene());
    if (!isNonZero(cell(scenes_.mainScene(), "#no_hud")))
        apply(layers.hud);
    apply(layers.inventory);
    apply(layers.overHud);
    apply(layers.systemMessages);
    apply(layers.pointers);
}
