/*
 * Moves play from one main scene to the next in stages: a goto stores the target and starts a fade
 * out, the end of that fade asks for the switch, and the switch swaps the scenes and starts a fade
 * in. content_.transitionState holds the stage, and updateTransition runs the step that belongs to
 * it. Both scene fades count elapsed_ up to total_ and write content_.fadeAlpha (1 fully shown, 0
 * hidden), which the camera zoom follows. Lazy scene trees are built and torn down around the
 * switch. The change from one content set to another fades by its own countdown.
 */
#include "Game/Content/Transitions/HoSceneTransition.h"

#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationBlanks.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/Scenes/HoSceneEvents.h"
#include "Game/Content/Scenes/HoSceneValues.h"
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
int32_t gContentFadeTotal = 0;

} // namespace

HoSceneTransition::HoSceneTransition(HoContent& content)
    : content_(content), startSceneName_(content.engine()->configText("startup", "")) {}

// The bounce is on only when camera_bounce is exactly 1. A missing amplitude or frequency counts
// as 0, a missing decay as 1.
void HoSceneTransition::readSettings() {
    const HoEngine& engine = *content_.engine();
    cameraBounce_ = engine.configFloat("camera_bounce", 0) == 1;
    HoCameraBounceSettings& bounce = cameraBounceSettings_;
    bounce.xAmplitude = engine.configFloat("camera_bounce_x_amplitude", 0);
    bounce.xDecay = engine.configFloat("camera_bounce_x_decay", 1);
    bounce.xFrequency = engine.configFloat("camera_bounce_x_frequency", 0);
    bounce.yAmplitude = engine.configFloat("camera_bounce_y_amplitude", 0);
    bounce.yDecay = engine.configFloat("camera_bounce_y_decay", 1);
    bounce.yFrequency = engine.configFloat("camera_bounce_y_frequency", 0);
}

// A null scene is accepted: switchScene then looks up the requested scene or the startup one. A
// goto to another scene during the fade out replaces the target. The element may be null too, and
// then the camera does not zoom.
void HoSceneTransition::gotoScene(HoScene* scene, ESceneElement* element) {
    if (inGotoScene_)
        return;
    // Closing the mini scenes runs script, which may ask for a goto itself. The flag makes that
    // inner call return at once, so each way out below has to clear it.
    inGotoScene_ = true;
    content_.miniScenes().closeAllMiniScenes();
    // Asking again for the scene already being gone to changes nothing, so its fade does not start
    // over and Leaving is not raised twice. A fade in does not count as pending: its switch has
    // already cleared target_.
    bool pending = content_.transitionState == kTransitionFadeOut || content_.transitionState == kTransitionSwitch ||
                   content_.transitionState == kTransitionCutsceneMusic;
    if (pending && scene == target_) {
        inGotoScene_ = false;
        return;
    }
    target_ = scene;
    element_ = element;
    HoScene* main = content_.scenes().mainScene();
    if (!main) {
        content_.transitionState = kTransitionSwitch;
    } else {
        elapsed_ = 0;
        total_ = fadeTicks(main, "#close_time");
        // The fade out goes on from the present brightness: with a total of 50 and a fadeAlpha of
        // 0.5, elapsed_ starts at 25 and the next step shows 1 - 26/50 = 0.48.
        if (content_.fadeAlpha != 1)
            elapsed_ = static_cast<int32_t>(total_ - total_ * content_.fadeAlpha);
        raiseSceneEvent(main, HoSceneEvent::Leaving);
        content_.tooltips().endItemTooltip();
        // A goto during a fade in has no gradual fade out: with elapsed_ one below the total, the
        // next fadeOutStep is the last one.
        if (content_.transitionState == kTransitionFadeIn)
            elapsed_ = total_ - 1;
        // A cutscene that was skipped, or that cross-fades into the asked scene, does not wait for
        // its music.
        bool waitForMusic = main->isCutscene && content_.engine()->configInt("wait_for_cutscene_music", 0) == 1 &&
                            !holds(cell(main, "#e_cutscene_skipped"), 1) && main->fadeToScene != scene;
        content_.transitionState = waitForMusic ? kTransitionCutsceneMusic : kTransitionFadeOut;
    }
    if (target_)
        content_.music().playSceneMusic(target_);
    content_.tickState().block();
    inGotoScene_ = false;
}

// False once switchScene has cleared target_, so a step that needs the answer later takes it at
// its start.
bool HoSceneTransition::crossFadesToTarget() const {
    return content_.scenes().mainScene() && target_ && content_.scenes().mainScene()->fadeToScene == target_;
}

// The stages are tested in the order they follow each other, so a switch that succeeds runs the
// first fade-in step in the same call, and music that has ended leads straight to a fade-out step.
// A finished fade out switches only in the next call.
void HoSceneTransition::updateTransition() {
    // While the tick state is busy no stage advances, but hold_ is still told of the tick.
    const bool held = content_.tickState().busy();
    if (content_.transitionState == kTransitionNone)
        hold_.end();
    else
        hold_.tick(held);
    if (held)
        return;
    if (content_.transitionState == kTransitionContentChange && contentChangeFadeStep())
        return;
    if (content_.transitionState == kTransitionSwitch && !switchScene())
        return;
    if (content_.transitionState == kTransitionCutsceneMusic) {
        HoSound* track = content_.music().current();
        // A track with '@' in its name does not hold the cutscene back, nor does a missing track
        // or one without a sound.
        if (!track || std::strchr(track->name ? track->name : "", '@') || !track->kitSound ||
            !track->kitSound->isPlaying())
            content_.transitionState = kTransitionFadeOut;
    }
    if (content_.transitionState == kTransitionFadeOut) {
        fadeOutStep();
        // Comes after the fade step so that the zoom uses the alpha of this tick; the last step of
        // an ordinary fade gives 0, the full zoom.
        cameraZoom();
    } else if (content_.transitionState == kTransitionFadeIn) {
        fadeInStep();
    }
}

// With a total of 50, the first step shows 0.98, the 49th 0.02, and the 50th ends the fade. A
// total of 0 or 1 ends it in the first step.
void HoSceneTransition::fadeOutStep() {
    bool crossFade = crossFadesToTarget();
    if (elapsed_ == 0 && crossFade) {
        if (content_.options().lazyLoad && !content_.options().singleScene)
            setUpLinkedScenes(target_);
        target_->scriptContext()->findOrCreateFunction("e_fun_fade_to_scene")->call(false, nullptr);
        // The cross-fade started the target's music when the goto asked for it.
        musicStartedByFade_ = content_.music().overlapping();
    }
    if (++elapsed_ < total_) {
        content_.fadeAlpha = 1 - static_cast<float>(elapsed_) / static_cast<float>(total_);
        return;
    }
    // The hud hears Leave only when the scene has a "#no_hud" value and it is zero; without the
    // value nothing is raised. switchScene makes the same test before the hud's Enter.
    if (content_.scenes().mainScene() && cell(content_.scenes().mainScene(), "#no_hud") &&
        !isNonZero(cell(content_.scenes().mainScene(), "#no_hud")))
        raiseSceneEvent(content_.scenes().layers().hud, HoSceneEvent::Leave);
    raiseSceneEvent(content_.scenes().mainScene(), HoSceneEvent::Leave);
    // Has to run before the state changes: an open asked by the closing scenes' script is refused
    // because the place still counts as fading out.
    content_.miniScenes().closeEveryMiniScene();
    // A cross-fade keeps the alpha of its last step, with no dark moment; its fade in of 0 ticks
    // then sets 1.
    if (!crossFade)
        content_.fadeAlpha = 0;
    content_.transitionState = kTransitionSwitch;
}

void HoSceneTransition::cameraZoom() {
    if (!content_.scenes().mainScene() || !element_)
        return;
    float zoom = content_.engine()->configFloat("scenes.transition.camera_zoom", 2);
    // A positive zoom for the target's kind replaces the general one. The mini-game test comes
    // last, so it wins for a target that is both.
    if (target_ && target_->isHo && content_.engine()->configFloat("scenes.transition_ho.camera_zoom", 0) > 0)
        zoom = content_.engine()->configFloat("scenes.transition_ho.camera_zoom", 0);
    if (target_ && target_->isMiniGame && content_.engine()->configFloat("scenes.transition_mg.camera_zoom", 0) > 0)
        zoom = content_.engine()->configFloat("scenes.transition_mg.camera_zoom", 0);
    if (!(zoom > 0))
        return;
    float a = content_.fadeAlpha;
    float cx = numberOr(&element_->cx, 0);
    float cy = numberOr(&element_->cy, 0);
    float w = screenWidth, h = screenHeight, ox = screenLeft, oy = screenTop;
    // At alpha 1 the scale is 1 and the centre is the screen's; at alpha 0 they are the full zoom
    // and the element's centre. With a zoom of 2 and alpha 0.5 the scale is 1.5 and the centre
    // lies halfway.
    float scale = (1 - zoom) * a + zoom;
    float x = (ox + w / 2 - cx) * a + cx;
    float y = (oy + h / 2 - cy) * a + cy;
    // The range for the centre widens with the scale: for a width of 1000 and a left edge of 0, x
    // must be 500 at scale 1 and may run from 250 to 750 at scale 1.5.
    x = std::max(std::min(x, w / 2 * scale + ox), w - w / 2 * scale + ox);
    y = std::max(std::min(y, h / 2 * scale + oy), h - h / 2 * scale + oy);
    HoSceneCamera& camera = content_.scenes().mainScene()->camera;
    camera.zoom = scale;
    camera.zoomCenterX = x;
    camera.zoomCenterY = y;
    if (cameraBounce_) {
        ENamedValue* block = element_->findProperty(HoEngine::intern("block_bounce"), false);
        if (!block || !isNonZero(&block->value))
            camera.bounce(a, cameraBounceSettings_);
    }
}

// Returns false while the switch has to wait, leaving the state as it is so that the next tick
// tries again. True means the new main scene is set and the fade in has begun.
bool HoSceneTransition::switchScene() {
    content_.clearTransientEffects();
    bool crossFade = crossFadesToTarget();
    // The transition scene is shown only between two scenes that do not cross-fade, and only when
    // the goto named its target.
    if (!crossFade && target_ && content_.cells().transitionScene()) {
        if (wait_ > 0) {
            --wait_;
            return false;
        }
        // -1 means the wait is not counted yet. A time of 0.5 becomes 50: this call sets it, the
        // next 50 count it down, and the one after them goes on.
        if (wait_ == -1) {
            float seconds = numberOr(cell(content_.cells().transitionScene(), "#transition_scene_time"), 0);
            wait_ = static_cast<int32_t>(seconds * 100);
            return false;
        }
    }
    // The wait is over (or there was none): the next transition waits again.
    wait_ = -1;
    if (!target_) {
        target_ = content_.scenes().findScene(content_.requestedScene ? content_.requestedScene : startSceneName_.c_str());
        if (!target_ && !content_.requestedScene)
            reportMissingStartScene();
    }
    // While another set is still being built, wait tick by tick; the engine swaps it in at the
    // next frame once it is ready.
    if (content_.engine()->buildingContent())
        return false;
    content_.engine()->joinContentThread();

    // The old main scene must be released before setMainScene replaces it. A system scene keeps
    // its resources and only has its videos paused.
    if (content_.scenes().mainScene()) {
        if (content_.scenes().mainScene()->isSystem)
            content_.scenes().mainScene()->pauseVideos();
        else
            content_.scenes().mainScene()->unloadResources();
    }
    HoScene* main = target_;
    content_.scenes().setMainScene(main);
    hold_.placeLeft();
    target_ = nullptr;
    element_ = {};
    if (main && main->isGameplay && content_.scenes().activeScene())
        content_.saveGames().autosave();

    if (main && !main->isSystem && !main->resourcesLoaded) {
        // The location's tree is set up, and the trees no longer wanted are torn down, before its
        // resources load; the scenes it links to follow last.
        if (content_.options().lazyLoad && main->isTopLevelLocation && main->isGameplay && !main->isCutscene)
            loadLazyLocation(main);
        if (!main->loadsResourcesOnActivation)
            main->loadResources();
        if (content_.options().lazyLoad && !content_.options().singleScene)
            setUpLinkedScenes(main);
    }
    if (main) {
        main->resumeVideos();
        main->tickCounter = 0;
        main->drawnFrames = 0;
        content_.inventory().resetInventoryBar();
        if (cell(main, "#no_hud") && !isNonZero(cell(main, "#no_hud")))
            raiseSceneEvent(content_.scenes().layers().hud, HoSceneEvent::Enter);
        raiseSceneEvent(main, HoSceneEvent::Enter);
        // Music that a cross-fade already started is left alone here.
        if (!musicStartedByFade_)
            content_.music().playSceneMusic(main);
    }
    musicStartedByFade_ = false;
    if (HoContentSet* running = content_.engine()->current())
        running->forcedSteps = 1;
    content_.engine()->resetFrameTiming();
    content_.transitionState = kTransitionFadeIn;
    elapsed_ = 0;
    // A cross-fade has already shown the target, so its fade in gets 0 ticks and ends in this same
    // tick, raising Entered right after Enter.
    total_ = crossFade ? 0 : fadeTicks(content_.scenes().mainScene(), "#open_time");
    return true;
}

void HoSceneTransition::reportMissingStartScene() const {
    const std::string set = content_.name ? content_.name : "";
    // A set without scenes is told as such: its missing startup scene follows from that.
    if (HoAuthorReport::causeTold(HoAuthorReport::contentCause(set)) ||
        HoAuthorReport::causeTold(blanksCause("data/game.cfg", "startup")))
        return;
    const HoConfiguration* config = content_.engine()->gameConfig;
    const HoConfigurationValue* line = config ? config->find(HoEngine::intern("startup")) : nullptr;
    const std::string list = std::string("data/") + (content_.folder ? content_.folder : "") + "/scenes.cfg";
    if (startSceneName_.empty())
        HoAuthorReport::report("data/game.cfg", line ? line->line : 0,
                               "startup names no scene: the set " + set + " opens at no scene");
    else
        HoAuthorReport::report("data/game.cfg", line ? line->line : 0,
                               "startup names scene " + startSceneName_ + ", which " + list +
                                   " does not list: the set " + set + " opens at no scene");
}

// Entries of the unload list whose key is this location name the scenes to give up on arrival.
// They are marked first; the walk over all scenes then tears down the marked lazy ones.
void HoSceneTransition::loadLazyLocation(HoScene* location) {
    if (!content_.options().singleScene && content_.unloadList()) {
        for (const HoConfigurationValue* entry : content_.unloadList()->values) {
            if (entry->key != location->fullName)
                continue;
            HoScene* unloaded = content_.scenes().findScene(entry->text());
            if (unloaded && unloaded->backdropDone && !isMarkedForUnload(unloaded))
                unloadMarks_.push_back(unloaded);
        }
    }
    location->setupTree();
    HoScene* root = location->findRootScene();
    const auto& restored = content_.contentState().restoredLazyScenes();
    for (const auto& scene : content_.scenes()) {
        // Scenes under the location's own root are passed over, so a marked one among them keeps
        // its tree and its mark until a later lazy location is entered.
        if (!scene->lazy || scene.get() == location || scene->findRootScene() == root)
            continue;
        if (isMarkedForUnload(scene.get()) || content_.options().singleScene) {
            scene->teardown();
            // The mark goes with the tree, so setUpLinkedScenes may build the scene again.
            std::erase(unloadMarks_, scene.get());
        } else if (std::find(restored.begin(), restored.end(), scene.get()) != restored.end()) {
            // A lazy scene that the restored content state lists gets its tree back here, unless
            // it was torn down instead.
            scene->setupTree();
        }
    }
}

// Sets up the scenes that this scene's elements lead to. Those marked for unload are left out, as
// they are waiting to be torn down.
void HoSceneTransition::setUpLinkedScenes(HoScene* scene) {
    if (!scene)
        return;
    // By index, reading again at each step: a linked scene's set-up runs its init.
    for (int i = 0; i < scene->elements().count(); ++i) {
        ESceneElement* element = scene->elements()[i].get();
        if (!element)
            continue;
        // The three are read before any set-up runs.
        for (HoScene* linked : {element->zoomScene, element->portalScene, element->hoScene})
            if (linked && !isMarkedForUnload(linked))
                linked->setupTree();
    }
}

bool HoSceneTransition::isMarkedForUnload(HoScene* scene) const {
    return std::find(unloadMarks_.begin(), unloadMarks_.end(), scene) != unloadMarks_.end();
}

// Mirrors the fade out: with a total of 50 the first step shows 0.02 and the 50th sets 1. Entered
// is raised before the zoom zone of a loaded save is opened again.
void HoSceneTransition::fadeInStep() {
    if (++elapsed_ < total_) {
        content_.fadeAlpha = static_cast<float>(elapsed_) / static_cast<float>(total_);
        return;
    }
    content_.fadeAlpha = 1;
    raiseSceneEvent(content_.scenes().mainScene(), HoSceneEvent::Entered);
    content_.miniScenes().fadeInEnded(content_.scenes().mainScene());
    content_.transitionState = kTransitionNone;
}

// False only when there is no transition scene to take the time from; true ends the tick's
// transition work.
bool HoSceneTransition::contentChangeFadeStep() {
    HoScene* fadeScene = content_.cells().transitionScene();
    if (!fadeScene)
        return false;
    // A countdown still running is carried on, not restarted, which lets the new set take over the
    // old one's fade.
    if (gContentFadeCountdown <= 0) {
        float seconds = numberOr(cell(fadeScene, "#transition_scene_time"), 0);
        gContentFadeCountdown = gContentFadeTotal = static_cast<int32_t>(seconds * 100);
    }
    // A total of 0 or less ends the fade in its first tick, fully shown.
    if (gContentFadeTotal <= 0) {
        content_.fadeAlpha = 1;
        gContentFadeCountdown = 0;
        content_.transitionState = kTransitionNone;
        return true;
    }
    // A screen already at 0 stays dark for the whole countdown. Otherwise a time of 0.5 gives 50
    // steps, from 50/50 = 1 in the first to 1/50 = 0.02 in the last.
    if (content_.fadeAlpha > 0)
        content_.fadeAlpha = static_cast<float>(gContentFadeCountdown) / static_cast<float>(gContentFadeTotal);
    if (--gContentFadeCountdown <= 0)
        content_.transitionState = kTransitionNone;
    return true;
}
