// Scene transitions: the fade-out, the switch and the fade-in of the main scene.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "SceneObjects/Scene/HoScene.h"

namespace {

// At the update step's 0.01 seconds a tick, this is half a second.
constexpr int32_t kDefaultFadeTicks = 50;

} // namespace

void HoContent::gotoScene(HoScene* scene, ESceneElement* element) {
    // Ignores a call made while another is still inside this function.
    if (inGotoScene_)
        return;
    inGotoScene_ = true;
    bool pending = transitionState == kTransitionFadeOut || transitionState == kTransitionSwitch ||
                   transitionState == kTransitionCutsceneMusic;
    // Asking again for the scene already being faded to changes nothing, so repeated calls cannot
    // restart the fade.
    if (!pending || scene != transitionTarget) {
        transitionTarget = scene;
        transitionElement = element;
        if (!mainScene) {
            transitionState = kTransitionSwitch;
        } else {
            transitionElapsed = 0;
            transitionTotal = fadeTicks(mainScene);
            // Starts from the current brightness: at fadeAlpha 0.5 and 50 ticks the fade begins at
            // tick 25.
            if (fadeAlpha != 1)
                transitionElapsed = static_cast<int32_t>(transitionTotal - transitionTotal * fadeAlpha);
            // An interrupted fade-in skips to the last tick, 49 of 50, so the next step goes black
            // and asks for the switch.
            if (transitionState == kTransitionFadeIn)
                transitionElapsed = transitionTotal - 1;
            transitionState = kTransitionFadeOut;
        }
    }
    inGotoScene_ = false;
}

void HoContent::updateTransition() {
    if (transitionState == kTransitionContentChange && contentChangeFadeStep())
        return;
    // The switch comes before the fade steps, so its tick also takes the first fade-in step, to
    // 1/50. A fade-out that ends below waits a tick for its switch, which lets update() stop for a
    // waiting set.
    if (transitionState == kTransitionSwitch)
        switchScene();
    if (transitionState == kTransitionFadeOut)
        fadeOutStep();
    else if (transitionState == kTransitionFadeIn)
        fadeInStep();
}

bool HoContent::contentChangeFadeStep() {
    // The fade runs over the transition scene; without one the set waits in this state for
    // the next scene change.
    return false;
}

void HoContent::switchScene() {
    // With no target, the configured "startup" scene is used.
    if (!transitionTarget)
        transitionTarget = findScene(engine->configText("startup", nullptr));
    engine->joinContentThread();
    setMainScene(transitionTarget);
    transitionTarget = nullptr;
    transitionElement = nullptr;
    // Makes the next update run one tick, however many are due after the switch.
    if (HoContentSet* running = engine->current())
        running->forcedSteps = 1;
    engine->resetFrameTiming();
    transitionState = kTransitionFadeIn;
    transitionElapsed = 0;
    transitionTotal = fadeTicks(mainScene);
}

void HoContent::fadeOutStep() {
    // Tick 10 of 50 gives 0.8; tick 50 falls through to exact black.
    if (++transitionElapsed < transitionTotal) {
        fadeAlpha = 1 - static_cast<float>(transitionElapsed) / static_cast<float>(transitionTotal);
        return;
    }
    fadeAlpha = 0;
    transitionState = kTransitionSwitch;
}

void HoContent::fadeInStep() {
    if (++transitionElapsed < transitionTotal) {
        fadeAlpha = static_cast<float>(transitionElapsed) / static_cast<float>(transitionTotal);
        return;
    }
    fadeAlpha = 1;
    transitionState = kTransitionNone;
}

int32_t HoContent::fadeTicks(HoScene* scene) {
    // The scene's "#open_time" and "#close_time" are read here once scenes carry variables.
    (void)scene;
    return kDefaultFadeTicks;
}
