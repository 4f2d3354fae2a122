// Scene transitions: the fade-out, the switch and the fade-in of the main scene.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/HoNames.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/HoSceneEvents.h"
#include "Game/Content/HoSceneValues.h"
#include "Platform/Audio/KSound.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cstring>

using namespace HoSceneValues;

namespace {

// The content-change fade's countdown and total: one pair for every content set (the fade
// runs over the old set and the new one takes it over), used on the main thread only.
int32_t gContentFadeCountdown = 0;
// Both values are in ticks: the countdown starts at the total and runs down to 0, and countdown
// divided by total is the alpha.
int32_t gContentFadeTotal = 0;

} // namespace

// Only records the request and picks the first state; updateTransition carries it out over the
// following ticks. With no main scene there is nothing to fade out, so it goes straight to the
// switch.
void HoContent::gotoScene(HoScene* scene, ESceneElement* element) {
    if (inGotoScene_)
        return;
    // Closing the close-ups runs their scripts, which may ask for a scene change themselves. Such
    // a nested request is dropped while the flag is set, so each exit below has to clear it.
    inGotoScene_ = true;
    closeAllMiniScenes();
    // Asking again for the scene already on its way must not restart the fade or raise Leaving
    // twice. Another target goes on below and replaces the first.
    bool pending = transitionState == kTransitionFadeOut || transitionState == kTransitionSwitch ||
                   transitionState == kTransitionCutsceneMusic;
    if (pending && scene == transitionTarget) {
        inGotoScene_ = false;
        return;
    }
    transitionTarget = scene;
    transitionElement = element;
    if (!mainScene) {
        transitionState = kTransitionSwitch;
    } else {
        transitionElapsed = 0;
        transitionTotal = fadeTicks(mainScene, "#close_time");
        // Starts from the alpha on screen, so the picture does not jump back to full: with a total
        // of 40 and alpha 0.75, elapsed becomes 10 and the next step shows 1 - 11/40 = 0.725.
        if (fadeAlpha != 1)
            transitionElapsed = static_cast<int32_t>(transitionTotal - transitionTotal * fadeAlpha);
        raiseSceneEvent(mainScene, HoSceneEvent::Leaving);
        tooltips_.endItemTooltip();
        // A fade-in cut short gets no full fade-out: the next step reaches the total and ends it.
        // This overrides the value taken from the alpha.
        if (transitionState == kTransitionFadeIn)
            transitionElapsed = transitionTotal - 1;
        // A cutscene may play its music out before it fades, but not when it was skipped or when
        // it cross-fades into the requested scene.
        bool waitForMusic = mainScene->isCutscene && engine->configInt("wait_for_cutscene_music", 0) == 1 &&
                            !holds(cell(mainScene, "#e_cutscene_skipped"), 1) && mainScene->fadeToScene != scene;
        transitionState = waitForMusic ? kTransitionCutsceneMusic : kTransitionFadeOut;
    }
    if (transitionTarget)
        music_.playSceneMusic(transitionTarget);
    ++blockingCounter;
    inGotoScene_ = false;
}

// The null tests matter: a main scene without a fadeToScene would otherwise equal a null target
// and count as a cross-fade.
bool HoContent::crossFadesToTarget() const {
    return mainScene && transitionTarget && mainScene->fadeToScene == transitionTarget;
}

// One step per tick, but states may follow each other within it: a finished switch runs the first
// fade-in step at once, and ended music the first fade-out step. A finished fade-out switches only
// in the next tick, as that test comes earlier.
void HoContent::updateTransition() {
    if (busy)
        return;
    if (transitionState == kTransitionContentChange && contentChangeFadeStep())
        return;
    if (transitionState == kTransitionSwitch && !switchScene())
        return;
    if (transitionState == kTransitionCutsceneMusic) {
        // The wait ends when there is no track or no sound behind it, when the track has stopped,
        // or when its name contains '@'.
        HoSound* track = music_.current();
        if (!track || std::strchr(track->name ? track->name : "", '@') || !track->kitSound ||
            !track->kitSound->isPlaying())
            transitionState = kTransitionFadeOut;
    }
    if (transitionState == kTransitionFadeOut) {
        fadeOutStep();
        transitionCameraZoom();
    } else if (transitionState == kTransitionFadeIn) {
        fadeInStep();
    }
}

void HoContent::fadeOutStep() {
    bool crossFade = crossFadesToTarget();
    // Work for the first step only. The target is already live under a cross-fade, so its linked
    // scenes and its fade function come before the alpha first drops.
    if (transitionElapsed == 0 && crossFade) {
        if (lazyLoad && !singleScene)
            setUpLinkedScenes(transitionTarget);
        transitionTarget->scriptContext()->findOrCreateFunction("e_fun_fade_to_scene")->call(false, nullptr);
        // The cross-fade started the target's music when the goto asked for it.
        musicStartedByFade_ = music_.overlapping();
    }
    // A total of 4 shows 0.75, 0.5 and 0.25, and the fourth step ends the fade. A total of 0 or 1
    // ends it in the first step.
    if (++transitionElapsed < transitionTotal) {
        fadeAlpha = 1 - static_cast<float>(transitionElapsed) / static_cast<float>(transitionTotal);
        return;
    }
    if (mainScene && cell(mainScene, "#no_hud") && !isNonZero(cell(mainScene, "#no_hud")))
        raiseSceneEvent(hudLayer, HoSceneEvent::Leave);
    raiseSceneEvent(mainScene, HoSceneEvent::Leave);
    // Must come before the state changes: openMiniScene refuses new close-ups only while the state
    // is the fade-out.
    closeEveryMiniScene();
    // A cross-fade keeps its last alpha; the switch gives it a fade-in of 0 ticks, which sets the
    // alpha to 1.
    if (!crossFade)
        fadeAlpha = 0;
    transitionState = kTransitionSwitch;
}

// Follows the alpha that fadeOutStep has just set: at 1 the camera is unzoomed on the screen's
// middle, and towards 0 it closes in on the element that led to the transition.
void HoContent::transitionCameraZoom() {
    if (!mainScene || !transitionElement)
        return;
    float zoom = engine->configFloat("scenes.transition.camera_zoom", 2);
    // A positive value for the target's kind replaces the general zoom; when both kinds apply, the
    // mini-game's wins. Zero or less there leaves the earlier value, while a final zoom of 0 or
    // less turns the effect off.
    if (transitionTarget && transitionTarget->isHo && engine->configFloat("scenes.transition_ho.camera_zoom", 0) > 0)
        zoom = engine->configFloat("scenes.transition_ho.camera_zoom", 0);
    if (transitionTarget && transitionTarget->isMiniGame && engine->configFloat("scenes.transition_mg.camera_zoom", 0) > 0)
        zoom = engine->configFloat("scenes.transition_mg.camera_zoom", 0);
    if (!(zoom > 0))
        return;
    float a = fadeAlpha;
    float cx = numberOr(&transitionElement->cx, 0);
    float cy = numberOr(&transitionElement->cy, 0);
    float w = screenWidth, h = screenHeight, ox = screenLeft, oy = screenTop;
    // With a zoom of 2, alpha 0.25 gives (1 - 2) * 0.25 + 2 = 1.75.
    float scale = (1 - zoom) * a + zoom;
    float x = (ox + w / 2 - cx) * a + cx;
    float y = (oy + h / 2 - cy) * a + cy;
    // Limits the centre to a span around the middle that widens with the scale: for a width of
    // 1000 and no left offset, scale 1 allows only 500 and scale 1.5 allows 250 to 750.
    x = std::max(std::min(x, w / 2 * scale + ox), w - w / 2 * scale + ox);
    y = std::max(std::min(y, h / 2 * scale + oy), h - h / 2 * scale + oy);
    HoSceneCamera& camera = mainScene->camera;
    camera.zoom = scale;
    camera.zoomCenterX = x;
    camera.zoomCenterY = y;
    if (cameraBounce_) {
        ENamedValue* block = transitionElement->findProperty(HoEngine::intern("block_bounce"), false);
        if (!block || !isNonZero(&block->value))
            camera.bounce(a, cameraBounceSettings_);
    }
}

// Returns false while it has to wait, and is then called again in the next tick; true once the
// main scene has changed and the fade-in is set up.
bool HoContent::switchScene() {
    clearTransientEffects();
    // Read before the main scene and target change below, since the fade-in's length still needs
    // the old answer.
    bool crossFade = crossFadesToTarget();
    if (!crossFade && transitionTarget && cells.transitionScene && cells.transitionScene->asScene()) {
        if (transitionWait > 0) {
            --transitionWait;
            return false;
        }
        // -1 means the time has not been read yet. A time of 0.5 seconds becomes 50 ticks of 0.01
        // seconds; with the tick that reads it, the switch is held back for 51.
        if (transitionWait == -1) {
            float seconds = numberOr(cell(cells.transitionScene->asScene(), "#transition_scene_time"), 0);
            transitionWait = static_cast<int32_t>(seconds * 100);
            return false;
        }
    }
    // The wait is over (or there was none): the next transition waits again.
    transitionWait = -1;
    // No target means the set's first scene: the requested one, or else the start scene.
    if (!transitionTarget)
        transitionTarget = findScene(requestedScene ? requestedScene : startSceneName_.c_str());
    // While another set is still being built, wait tick by tick; the engine swaps it in at the
    // next frame once it is ready.
    if (engine->buildingContent())
        return false;
    engine->joinContentThread();

    // System scenes keep their resources and only pause their videos; the loading below skips them
    // to match.
    if (mainScene) {
        if (mainScene->isSystem)
            mainScene->pauseVideos();
        else
            mainScene->unloadResources();
    }
    HoScene* target = transitionTarget;
    setMainScene(target);
    transitionTarget = nullptr;
    transitionElement = nullptr;
    if (mainScene && mainScene->isGameplay && activeScene_)
        saveGames_.autosave();

    if (mainScene && !mainScene->isSystem && !mainScene->resourcesLoaded) {
        // The location's tree is set up, and other lazy scenes are torn down, before its resources
        // load.
        if (lazyLoad && mainScene->isTopLevelLocation && mainScene->isGameplay && !mainScene->isCutscene)
            loadLazyLocation(mainScene);
        if (!mainScene->loadsResourcesOnActivation)
            mainScene->loadResources();
        if (lazyLoad && !singleScene)
            setUpLinkedScenes(mainScene);
    }
    if (mainScene) {
        mainScene->resumeVideos();
        mainScene->tickCounter = 0;
        mainScene->drawnFrames = 0;
        resetInventoryBar();
        if (cell(mainScene, "#no_hud") && !isNonZero(cell(mainScene, "#no_hud")))
            raiseSceneEvent(hudLayer, HoSceneEvent::Enter);
        raiseSceneEvent(mainScene, HoSceneEvent::Enter);
        if (!musicStartedByFade_)
            music_.playSceneMusic(mainScene);
    }
    musicStartedByFade_ = false;
    // Loading may have taken long, so the next update runs a single tick instead of all the ticks
    // that time would owe.
    if (HoContentSet* running = engine->current())
        running->forcedSteps = 1;
    engine->resetFrameTiming();
    transitionState = kTransitionFadeIn;
    transitionElapsed = 0;
    transitionTotal = crossFade ? 0 : fadeTicks(mainScene, "#open_time");
    return true;
}

void HoContent::loadLazyLocation(HoScene* location) {
    if (!singleScene && unloadConfiguration) {
        // One location may have several entries, each naming one scene to unload, so the walk does
        // not stop at the first match.
        for (const HoConfigurationValue* entry : unloadConfiguration->values) {
            if (entry->key != location->fullName)
                continue;
            HoScene* unloaded = findScene(entry->text());
            if (unloaded && unloaded->backdropDone && !isMarkedForUnload(unloaded))
                unloadMarks_.push_back(unloaded);
        }
    }
    location->setupTree();
    HoScene* root = location->findRootScene();
    for (const auto& scene : scenes_) {
        // Scenes under the location's own root stay untouched, even when marked. Of the other lazy
        // scenes, single-scene mode tears down all; otherwise only the marked ones go, and
        // restored ones get their tree.
        if (!scene->lazy || scene.get() == location || scene->findRootScene() == root)
            continue;
        if (isMarkedForUnload(scene.get()) || singleScene) {
            scene->teardown();
            std::erase(unloadMarks_, scene.get());
        } else if (std::find(contentState_.restoredLazyScenes().begin(), contentState_.restoredLazyScenes().end(),
                             scene.get()) != contentState_.restoredLazyScenes().end()) {
            scene->setupTree();
        }
    }
}

// Goes one level deep: only scenes linked from this scene's own elements. Those marked for unload
// are left out, or their trees would come back.
void HoContent::setUpLinkedScenes(HoScene* scene) {
    if (!scene)
        return;
    for (ESceneElement* element : scene->elements()) {
        for (HoScene* linked : {element->zoomScene, element->portalScene, element->hoScene})
            if (linked && !isMarkedForUnload(linked))
                linked->setupTree();
    }
}

bool HoContent::isMarkedForUnload(HoScene* scene) const {
    return std::find(unloadMarks_.begin(), unloadMarks_.end(), scene) != unloadMarks_.end();
}

void HoContent::clearTransientEffects() {
    flights_.endPickAnimations(true);
    particles.clearEffects();
    engine->resources->stopLoopingSounds();
}

// Mirrors the fade-out: a total of 4 shows 0.25, 0.5 and 0.75, then 1. A total of 0, as after a
// cross-fade, finishes in the first step.
void HoContent::fadeInStep() {
    if (++transitionElapsed < transitionTotal) {
        fadeAlpha = static_cast<float>(transitionElapsed) / static_cast<float>(transitionTotal);
        return;
    }
    fadeAlpha = 1;
    raiseSceneEvent(mainScene, HoSceneEvent::Entered);
    // A zone that belongs to another scene is kept until the fade-in of its own parent ends.
    if (zoomZoneToReopen && zoomZoneToReopen->isZoomZone && zoomZoneToReopen->parent == mainScene) {
        const HoConfigurationValue* reopen =
            engine->gameConfig ? engine->gameConfig->find(gameNames().findName("scenes.zoom_zones.reopen")) : nullptr;
        // A missing setting counts as 1, so zones reopen unless it is set to something else.
        if (!reopen || reopen->integer == 1)
            openMiniScene(zoomZoneToReopen, zoomZoneElementToReopen, false);
        zoomZoneToReopen = nullptr;
        zoomZoneElementToReopen = nullptr;
    }
    transitionState = kTransitionNone;
}

// Returns true when it used up the tick, false when there is no transition scene to fade with.
bool HoContent::contentChangeFadeStep() {
    HoScene* fadeScene = cells.transitionScene ? cells.transitionScene->asScene() : nullptr;
    if (!fadeScene)
        return false;
    // Starts a countdown only when none is running, so a set that takes over in mid-fade goes on
    // from the shared values.
    if (gContentFadeCountdown <= 0) {
        float seconds = numberOr(cell(fadeScene, "#transition_scene_time"), 0);
        gContentFadeCountdown = gContentFadeTotal = static_cast<int32_t>(seconds * 100);
    }
    // A total of 0 or less ends the fade in its first tick, fully shown.
    if (gContentFadeTotal <= 0) {
        fadeAlpha = 1;
        gContentFadeCountdown = 0;
        transitionState = kTransitionNone;
        return true;
    }
    // A total of 50 shows 50/50 first and 1/50 last. An alpha already at 0 stays there, so a
    // hidden fade does not flash up.
    if (fadeAlpha > 0)
        fadeAlpha = static_cast<float>(gContentFadeCountdown) / static_cast<float>(gContentFadeTotal);
    if (--gContentFadeCountdown <= 0)
        transitionState = kTransitionNone;
    return true;
}
