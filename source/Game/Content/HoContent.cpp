#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Game/Content/HoContentInit.h"
#include "Platform/Files/KResource.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KInput.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoSceneCode.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

void fillPools(HoParticlePools& particles, HoPickFlights& flights) {
    particles.reserve(1000, 100);
    flights.reserve(10);
}

} // namespace

HoContent::HoContent(HoEngine* owner, const char* contentFolder, const char* contentName)
    : engine_(owner) {
    // The command table is in place before the first script is parsed.
    HoMainCommandTable::registerOnce();
    name = HoEngine::intern(contentName);
    folder = HoEngine::intern(contentFolder);
    if (name)
        contentType_ = std::make_unique<EContentType>(name);
    options_.lazyLoad = engine_->configInt("lazy_load", 0) > 0;
    options_.singleScene = engine_->configInt("single_scene", 0) > 0;
    options_.xmlSaves = engine_->configInt("serialization.xml", 0) > 0;
    std::string unloadPath = std::string("data/") + (folder ? folder : "") + "/unload_helper.cfg";
    unloadConfiguration_ = engine_->resources->getConfiguration(unloadPath.c_str(), true);
}

HoContent::~HoContent() {
    // Queued scene files point at their scenes: all are written before anything goes.
    saveGames_.writer().stop();
    if (HoScene* mainScene = scenes_.mainScene()) {
        if (mainScene->isSystem)
            mainScene->pauseVideos();
        else
            mainScene->unloadResources();
    }
    music_.stopMusic();
    // Flights still under way credit nothing while the set goes.
    flights_.endPickAnimations(false);
    clearTransientEffects();
    if (systemResourcesLocked_)
        HoContentInit::releaseSystemResources(scenes_.all());
    // Items hold figures and resources of scenes (frames, close-ups, groups): they let go first.
    inventory_.unloadItems();
    // The scenes go before the state and the value pool their scripts point into.
    scenes_.clear();
    if (unloadConfiguration_)
        engine_->resources->release(unloadConfiguration_);
}

void HoContent::clearTransientEffects() {
    flights_.endPickAnimations(true);
    particles_.clearEffects();
    engine_->resources->stopLoopingSounds();
}

// init, in order:
//   pools -> discoverScenes + bindLayers -> loadInventory -> loadScenes -> initSystemVariables
//   -> runScriptPasses -> setupInventoryBar -> readProfiles -> lockSystemResources
//   -> "on_startup" -> setLocalizationVariables -> prepare -> bindProfileVariables
//   -> post-init (onContentInit) -> settings -> save writer / task data -> ready.
// The engine's loading percentage rises from 0 to 100 during init and never falls.
void HoContent::init() {
    ready_ = false;
    engine_->loadingPercentage = 0;
    fillPools(particles_, flights_);
    discoverScenes();
    scenes_.bindLayers();
    input_.startPenaltyEffect();
    inventory_.loadInventory();
    HoContentInit::loadScenes(scenes_.all(), {*engine_, scenes_.size()});
    initSystemVariables();
    HoContentInit::runScriptPasses(scenes_.all(), {*engine_, scenes_.size()});
    inventory_.refreshInventoryItems();
    profiles_.loadProfiles();
    HoContentInit::lockSystemResources(scenes_.all(), *engine_);
    systemResourcesLocked_ = true;
    if (HoScriptContext* game = scenes_.gameContext())
        game->findOrCreateFunction("on_startup")->call(false, nullptr);
    HoContentInit::setLocalizationVariables(*engine_, scenes_.gameScene());
    for (auto& scene : scenes_)
        if (scene->backdropDone)
            scene->prepare();
    profiles_.bindProfileVariables(profiles_.profileSlot());
    const HoContentInit::LoadingShare loading(*engine_, scenes_.size());
    float postInitShare = loading.perScene("load_percentage_scene_post_init", 5, true);
    for (auto& scene : scenes_) {
        HoSceneCode running(scene.get()); // a board game starts here and raises its first events
        scene->onContentInit();
        loading.add(postInitShare);
    }
    engine_->loadingPercentage = 100;
    readContentSettings();
    pointer_.loadCursors();
    // The input settings belong to the kit and the main thread: a set built on the
    // content-change thread gets them when the engine_ swaps it in.
    if (engine_->isMainThread())
        applyInputSettings();
    if (options_.xmlSaves) {
        saveGames_.startSaveWriter();
        // The profile's task data, else the shipped one, into every gameplay scene's registry.
        taskData_.read(taskDataSavePath(), HoTaskData::shippedPath(folder), scenes_.all(), &host_);
    }
    ready_ = true;
}


bool HoContent::loadProfileFile(const std::string& path) {
    return saveGames_.loadProfileFile(path);
}

const EValue* HoContent::currentProfileName() const {
    return profiles_.profileName(profiles_.profileSlot());
}

std::string HoContent::saveGamePath(const EValue* profileName) const {
    return profiles_.profileFiles().savePath(profileName, name);
}

void HoContent::reloadProfiles() {
    ++notices_.profileReloads;
    profiles_.readProfileList();
}

void HoContent::raiseActiveSignal(const char* signalName) {
    if (HoScene* active = scenes_.activeScene())
        active->scriptContext()->findOrCreateSignal(signalName)->pending = 1;
}

void HoContent::readSettings() {
    readContentSettings();
    applyInputSettings();
}

void HoContent::applyInputSettings() {
    engine_->setMouseEnabled(engine_->configFloat("disable_mouse", 0) == 0);
    KInput::setCursorSpeed(engine_->configFloat("cursor_speed", 1));
    pointer_.makeSystemCursors();
}

void HoContent::readContentSettings() {
    particles_.multiplier = std::clamp(engine_->configFloat("particle_multiplier", 1), 0.0f, 1.0f);
    transition_.readSettings();
}

void HoContent::raiseContentLoaded() {
    ++notices_.contentLoaded;
    if (HoScene* active = scenes_.activeScene())
        active->scriptContext()->findOrCreateSignal("content_loaded")->pending = 1;
}

void HoContent::showLoadingPercentage(float percentage) {
    notices_.shownLoadingPercentage = percentage;
    if (HoScene* active = scenes_.activeScene())
        active->findOrCreateVariable("#e_content_loading_percentage")->value->setNumber(percentage);
}

std::unique_ptr<HoContentSet> HoContent::create(HoEngine* engine, const char* folder, const char* name) {
    return std::make_unique<HoContent>(engine, folder, name);
}

void HoContent::gotoSceneNamed(const char* sceneName) {
    transition_.gotoScene(scenes_.findScene(sceneName), nullptr);
}

void HoContent::handleTextEvent(const KEvent& event) {
    HoScene* active = scenes_.activeScene();
    ESceneElement* field = active ? active->findFocusedTextInput() : nullptr;
    if (field && field->textInput)
        field->textInput->handleEvent(event);
}

HoParticleSystemInstance* HoContent::emitEffectByName(const char* effectName, float x, float y, bool retain) {
    const HoContentLayers& layers = scenes_.layers();
    ESceneElement* source = layers.particles ? layers.particles->findElement(effectName) : nullptr;
    if (!source)
        return nullptr;
    return particlePools()->emitEffect(source, false, layers.hud, nullptr, x, y, -1, retain);
}

void HoContent::resumeMusic() {
    ++notices_.musicResumes;
    music_.resumeMusic();
}
