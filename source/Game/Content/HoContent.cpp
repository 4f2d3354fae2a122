#include "Game/Content/HoContent.h"

#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Platform/Video/KVideoManager.h"

#include <algorithm>
#include <string>

namespace {

constexpr double kTickSeconds = 0.01;
constexpr int32_t kDefaultFadeTicks = 50;

} // namespace

HoContent::HoContent(HoEngine* owner, const char* contentFolder, const char* contentName)
    : engine(owner) {
    // The command table is in place before the first script is parsed.
    HoMainCommandTable::registerOnce();
    name = HoEngine::intern(contentName);
    folder = HoEngine::intern(contentFolder);
    if (name)
        contentType = std::make_unique<EContentType>(name);
    lazyLoad = engine->configInt("lazy_load", 0) > 0;
    singleScene = engine->configInt("single_scene", 0) > 0;
    xmlSaves = engine->configInt("serialization.xml", 0) > 0;
    std::string unloadPath = std::string("data/") + (folder ? folder : "") + "/unload_helper.cfg";
    unloadConfiguration = engine->resources->getConfiguration(unloadPath.c_str(), true);
}

HoContent::~HoContent() {
    if (unloadConfiguration)
        engine->resources->release(unloadConfiguration);
}

void HoContent::init() {
    ready = false;
    readContentSettings();
    // The input settings are the kit's, used by the main thread: a set built on the
    // content-change thread gets them when the engine swaps it in.
    if (engine->isMainThread())
        applyInputSettings();
    // Scene registration, loading and the scripts' bind and init passes come with the scene
    // and script layers.
    engine->loadingPercentage = 100;
    ready = true;
}

void HoContent::readSettings() {
    readContentSettings();
    applyInputSettings();
}

void HoContent::applyInputSettings() {
    engine->setMouseEnabled(engine->configFloat("disable_mouse", 0) == 0);
    KInput::setCursorSpeed(engine->configFloat("cursor_speed", 1));
}

void HoContent::readContentSettings() {
    particleMultiplier = std::clamp(engine->configFloat("particle_multiplier", 1), 0.0f, 1.0f);
    cameraBounce = engine->configFloat("camera_bounce", 0) == 1;
    cameraBounceXAmplitude = engine->configFloat("camera_bounce_x_amplitude", 0);
    cameraBounceXDecay = engine->configFloat("camera_bounce_x_decay", 1);
    cameraBounceXFrequency = engine->configFloat("camera_bounce_x_frequency", 0);
    cameraBounceYAmplitude = engine->configFloat("camera_bounce_y_amplitude", 0);
    cameraBounceYDecay = engine->configFloat("camera_bounce_y_decay", 1);
    cameraBounceYFrequency = engine->configFloat("camera_bounce_y_frequency", 0);
}

void HoContent::update() {
    HoGame* game = engine->game;
    int steps = forcedSteps != 0 ? forcedSteps : game->stepsDue;
    forcedSteps = 0;
    elapsedTime += game->frameMilliseconds;
    for (int i = 0; i < steps; ++i) {
        if (pauseCountdown > 0) {
            --pauseCountdown;
            continue;
        }
        tick();
        // Let the engine swap in the waiting set before the old one runs further.
        if (transitionState == kTransitionSwitch && engine->hasNext())
            break;
    }
}

void HoContent::tick() {
    ++tickCounter;
    if (engine->videoManager)
        engine->videoManager->update(kTickSeconds);
    updateTransition();
    // Mini scenes, input routing, the script passes, the interface and the scenes' own ticks
    // come with the scene and script layers.
    // Also while another set is being built: the options touch nothing that thread makes.
    engine->applyOptions();
    engine->input.endTick();
    engine->resources->releaseFinishedSounds();
}

void HoContent::renderHud() {
    // The scenes, overlays, interface and pointer are drawn here once the scene layer exists.
}

void HoContent::reloadProfiles() {
    ++profileReloadCount;
}

void HoContent::resumeMusic() {
    ++musicResumeCount;
}

void HoContent::raiseContentLoaded() {
    ++contentLoadedCount;
}

void HoContent::showLoadingPercentage(float percentage) {
    shownLoadingPercentage = percentage;
}

std::unique_ptr<HoContentSet> HoContent::create(HoEngine* engine, const char* folder, const char* name) {
    return std::make_unique<HoContent>(engine, folder, name);
}

void HoContent::gotoSceneNamed(const char* sceneName) {
    gotoScene(findScene(sceneName), nullptr);
}

HoScene* HoContent::findScene(const char* sceneName) const {
    // No scene is registered until the scene registry exists.
    (void)sceneName;
    return nullptr;
}

void HoContent::gotoScene(HoScene* scene, ESceneElement* element) {
    if (inGotoScene_)
        return;
    inGotoScene_ = true;
    bool pending = transitionState == kTransitionFadeOut || transitionState == kTransitionSwitch ||
                   transitionState == kTransitionCutsceneMusic;
    if (!pending || scene != transitionTarget) {
        transitionTarget = scene;
        transitionElement = element;
        if (!mainScene) {
            transitionState = kTransitionSwitch;
        } else {
            transitionElapsed = 0;
            transitionTotal = fadeTicks(mainScene);
            if (fadeAlpha != 1)
                transitionElapsed = static_cast<int32_t>(transitionTotal - transitionTotal * fadeAlpha);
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
    if (!transitionTarget)
        transitionTarget = findScene(engine->configText("startup", nullptr));
    engine->joinContentThread();
    mainScene = transitionTarget;
    transitionTarget = nullptr;
    transitionElement = nullptr;
    if (HoContentSet* running = engine->current())
        running->forcedSteps = 1;
    engine->resetFrameTiming();
    transitionState = kTransitionFadeIn;
    transitionElapsed = 0;
    transitionTotal = fadeTicks(mainScene);
}

void HoContent::fadeOutStep() {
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

HoScriptScene* HoContent::findScriptScene(const char* sceneName) {
    return findScene(sceneName);
}

HoScriptScene* HoContent::scriptSceneOf(HoScene* scene) {
    return scene;
}

HoScriptContext* HoContent::gameContext() {
    return nullptr;
}

void HoContent::showScriptError(const char* text) {
    engine->reportError(text);
}

HoResourceManager* HoContent::scriptResources() {
    return engine->resources.get();
}

const char* HoContent::configText(const char* key) {
    return engine->configText(key, nullptr);
}

bool HoContent::runtimeSoundLoading() {
    return engine->game && engine->game->settings.RuntimeSoundLoading;
}
