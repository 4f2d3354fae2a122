#pragma once

#include "Core/App/HoContentSet.h"
#include "Core/Base/EProducer.h"
#include "Core/Base/EValue.h"
#include "Game/Content/EContentType.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptState.h"

#include <cstdint>
#include <memory>

class HoEngine;
class HoConfiguration;
class HoScene;
class ESceneElement;

// One playable body of game data: the scenes of one content folder under "data", the
// interface, the scene transition and the input record. Built on the thread that builds it
// (the content-change thread for a content change) and used only on the main thread once the
// engine has swapped it in.
class HoContent : public HoContentSet, public HoSceneHost, public HoScriptHost {
public:
    // Reads the content settings of "data/game.cfg" and the unload configuration; loads nothing.
    HoContent(HoEngine* engine, const char* folder, const char* name);
    ~HoContent() override;
    HoContent(const HoContent&) = delete;
    HoContent& operator=(const HoContent&) = delete;

    // Registers and loads the set's scenes and starts it; synchronous on the calling thread.
    void init() override;
    // The ticks of one frame: the game's stepsDue, or the forced count when one is set.
    void update() override;
    // One 10 ms tick.
    void tick() override;
    // Draws the set as the last update left it.
    void renderHud() override;

    // The settings read at initialisation and again when the game resumes (main thread).
    void readSettings() override;
    // Mouse on or off and the cursor speed, handed to the kit.
    void applyInputSettings() override;
    // Reads the profile list again (a pushed set coming back).
    void reloadProfiles() override;
    // Plays the set's music track again (a pushed set coming back).
    void resumeMusic() override;
    // Raises "content_loaded" in the active scene.
    void raiseContentLoaded() override;
    // Publishes the engine's loading percentage to the active scene while a set loads.
    void showLoadingPercentage(float percentage) override;

    HoScene* findScene(const char* name) const override;

    // What the set's scenes ask of it (HoSceneHost).
    bool lazyLoading() const override { return lazyLoad; }
    bool initialisationFinished() const override { return ready; }
    HoInventoryItem* findInventoryItem(const char* itemName) override;
    EProducer<EValue>& valuePool() override { return values; }
    HoScene* pointersScene() override { return nullptr; }
    const HoConfiguration* gameConfig() override;
    void pointerPosition(float& x, float& y) override;
    void loadItemResources(HoInventoryItem* item) override;
    void unloadItemResources(HoInventoryItem* item) override;
    bool isItemPicked(HoInventoryItem* item) override;
    bool hoItemTextPosition(const HoSceneHOItem* item, float& x, float& y) override;
    HoScriptHost* scriptHost() override { return this; }
    void countActivity() override { ++activityCounter; }
    bool scriptBusy() const override { return scriptBusyFlag; }
    ESceneElement* hoverElement() const override { return hoverElementRecord; }
    ESceneElement* clickElement() const override { return clickElementRecord; }
    HoScene* currentScene() const override { return mainScene; }
    float miniSceneFade(const HoScene* scene) const override;
    // Starts the transition to scene (none: the start scene of "data/game.cfg").
    void gotoScene(HoScene* scene, ESceneElement* element);
    void updateTransition();
    void gotoSceneNamed(const char* sceneName) override;

    // What the set's scripts reach through HoScriptHost.
    HoScriptState& scriptState() override { return scriptState_; }
    HoScriptScene* findScriptScene(const char* sceneName) override;
    HoScriptScene* scriptSceneOf(HoScene* scene) override;
    HoScriptContext* gameContext() override;
    void showScriptError(const char* text) override;
    HoResourceManager* scriptResources() override;
    const char* configText(const char* key) override;
    bool runtimeSoundLoading() override;

    // Makes the game flow's content set; the factory the program installs.
    static std::unique_ptr<HoContentSet> create(HoEngine* engine, const char* folder, const char* name);

    HoEngine* engine = nullptr;
    std::unique_ptr<EContentType> contentType;

    bool ready = false;
    bool lazyLoad = false;
    bool singleScene = false;
    bool xmlSaves = false;
    HoConfiguration* unloadConfiguration = nullptr;

    float particleMultiplier = 1;
    bool cameraBounce = false;
    float cameraBounceXAmplitude = 0;
    float cameraBounceXDecay = 1;
    float cameraBounceXFrequency = 0;
    float cameraBounceYAmplitude = 0;
    float cameraBounceYDecay = 1;
    float cameraBounceYFrequency = 0;

    HoScene* mainScene = nullptr;
    HoScene* activeScene = nullptr;

    HoScene* transitionTarget = nullptr;
    ESceneElement* transitionElement = nullptr;
    int32_t transitionElapsed = 0;
    int32_t transitionTotal = 0;

    // The pointer in game screen coordinates.
    float pointerX = 0;
    float pointerY = 0;
    // Pending work counted during a tick; scriptBusyFlag holds whether the last tick counted any.
    int32_t activityCounter = 0;
    bool scriptBusyFlag = false;
    // The input record's element under the pointer and element clicked this tick; null when none.
    ESceneElement* hoverElementRecord = nullptr;
    ESceneElement* clickElementRecord = nullptr;
    // Cells of the set that outlive its scenes.
    EProducer<EValue> values;
    // The set's particles, instances and running effects, handed to its scenes with the
    // multiplier; like the cells above they must outlive the scenes.
    HoParticlePools particles;
    HoParticlePools* particlePools() override {
        particles.multiplier = particleMultiplier;
        return &particles;
    }

    int32_t tickCounter = 0;
    double elapsedTime = 0;
    int32_t pauseCountdown = 0;

    // What the set was told so far; the scene and script layers turn these into signals.
    int contentLoadedCount = 0;
    int profileReloadCount = 0;
    int musicResumeCount = 0;
    float shownLoadingPercentage = -1;

private:
    HoScriptState scriptState_;
    void readContentSettings();
    void switchScene();
    void fadeOutStep();
    void fadeInStep();
    bool contentChangeFadeStep();
    // Fade length in ticks of a scene's open or close time; 50 without the scene's value.
    static int32_t fadeTicks(HoScene* scene);

    bool inGotoScene_ = false;
};
