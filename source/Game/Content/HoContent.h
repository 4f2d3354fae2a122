#pragma once

#include "Core/App/HoContentSet.h"
#include "Core/Base/EArray.h"
#include "Core/Base/EProducer.h"
#include "Core/Base/EValue.h"
#include "Game/Content/EContentType.h"
#include "Game/Content/HoInterfaceBindings.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/HoScriptHost.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "Script/HoScriptState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ERenderable;
struct EGeneratedContentInfo;
class ETickable;
class HoConfiguration;
class HoEngine;
class HoScene;
class HoScriptFunction;
class ESceneElement;

// One playable body of game data: the scenes of one content folder under "data", the interface
// layers, the scene transition and the input record.
//
// Life: the engine makes a set (constructor: settings only, nothing loaded), runs init once on
// the thread that builds it (the main thread for "main", the content-change thread for a
// content change) and, once it has swapped the set in, uses it only on the main thread.
//
// init, in order (later features hang their steps on the named empty operations):
//   pools -> discoverScenes + bindLayers -> loadInventory -> loadScenes -> initSystemVariables
//   -> runScriptPasses -> setupInventoryBar -> readProfiles -> lockSystemResources
//   -> "on_startup" -> setLocalizationVariables -> prepare -> bindProfileVariables
//   -> post-init (onContentInit) -> settings -> startSaveWriter / readTaskData -> ready.
// The engine's loading percentage rises from 0 to 100 during init and never falls.
//
// Ownership: the set owns its scenes (registration order, deleted with the set), its value pool
// and its content type. Every HoScene*, ESceneElement*, EValue* cell and HoScriptFunction* it
// hands out is borrowed from a scene and stays valid while the set lives (lazy scenes: until
// they are torn down). Layers and hooks are null when the data has none.
class HoContent : public HoContentSet, public HoSceneHost, public HoScriptHost {
public:
    HoContent(HoEngine* engine, const char* folder, const char* name);
    ~HoContent() override;
    HoContent(const HoContent&) = delete;
    HoContent& operator=(const HoContent&) = delete;

    // --- What the engine calls (HoContentSet) ---
    void init() override;
    void update() override;
    void tick() override;
    void renderHud() override;
    void readSettings() override;
    // Mouse, cursor speed and cursors: main thread only (init there, or the engine's swap).
    void applyInputSettings() override;
    void reloadProfiles() override;
    void resumeMusic() override;
    // Raises "content_loaded" in the active scene.
    void raiseContentLoaded() override;
    // "#e_content_loading_percentage" of the active scene.
    void showLoadingPercentage(float percentage) override;
    void gotoSceneNamed(const char* sceneName) override;

    // --- Scenes ---
    // The registered scene of that full name (looked up without interning); null when none.
    HoScene* findScene(const char* name) const override;
    // Every registered scene, in registration order.
    const std::vector<std::unique_ptr<HoScene>>& scenes() const { return scenes_; }
    // Makes the scene the main scene and writes "##main_scene" and "##root_scene".
    void setMainScene(HoScene* scene);
    // Registers the game scene and every scene of "data/<folder>/scenes.cfg".
    void discoverScenes();
    // Makes, flags and registers one scene (folder path, parent or null, local name); the system
    // flag forces a system scene. Null when no scene could be made.
    HoScene* registerScene(const char* folderPath, HoScene* parent, const char* name, bool system);
    // discoverScenes, then the interface layers by name.
    void bindLayers();

    // --- Loading steps of init ---
    void loadScenes();
    void initSystemVariables();
    void runScriptPasses();
    void lockSystemResources();
    void releaseSystemResources();
    void setLocalizationVariables();
    // The profile slot "##profile_index" names: rounded, 0 when it holds no number or is outside 0..10.
    int profileSlot() const;

    // --- Texts ---
    // The first count characters of a UTF-8 text in a face encoding (0-5), terminated, in a
    // buffer of this set that grows as needed and stays valid until the next call. A null text,
    // and encoding 1 with count 1000000 (the whole text), give the text itself.
    const char* recodeText(const char* text, int count, int encoding);

    // --- HoSceneHost ---
    bool lazyLoading() const override { return lazyLoad; }
    bool initialisationFinished() const override { return ready; }
    HoInventoryItem* findInventoryItem(const char* itemName) override;
    EProducer<EValue>& valuePool() override { return values; }
    HoScene* pointersScene() override { return pointersLayer; }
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

    // --- HoScriptHost ---
    HoScriptState& scriptState() override { return scriptState_; }
    HoScriptScene* findScriptScene(const char* sceneName) override;
    HoScriptScene* scriptSceneOf(HoScene* scene) override;
    HoScriptContext* gameContext() override;
    void showScriptError(const char* text) override;
    HoResourceManager* scriptResources() override;
    const char* configText(const char* key) override;
    bool runtimeSoundLoading() override;

    // --- Transitions ---
    // Starts the transition to scene (none: the start scene of "data/game.cfg").
    void gotoScene(HoScene* scene, ESceneElement* element);
    void updateTransition();

    // Makes the game flow's content set; the factory the program installs.
    static std::unique_ptr<HoContentSet> create(HoEngine* engine, const char* folder, const char* name);

    HoEngine* engine = nullptr;
    std::unique_ptr<EContentType> contentType; // null for a set without a name

    bool ready = false;
    bool lazyLoad = false;
    bool singleScene = false;
    bool xmlSaves = false;
    HoConfiguration* unloadConfiguration = nullptr; // a reference held until the set goes

    float particleMultiplier = 1;
    bool cameraBounce = false;
    float cameraBounceXAmplitude = 0;
    float cameraBounceXDecay = 1;
    float cameraBounceXFrequency = 0;
    float cameraBounceYAmplitude = 0;
    float cameraBounceYDecay = 1;
    float cameraBounceYFrequency = 0;

    // Scenes of the set by role; null when the data has none.
    HoScene* gameScene = nullptr;
    HoScene* imagesLayer = nullptr;
    HoScene* hudLayer = nullptr;
    HoScene* overHudLayer = nullptr;
    HoScene* systemMessagesLayer = nullptr;
    HoScene* journalLayer = nullptr;
    HoScene* particlesLayer = nullptr;
    HoScene* inventoryScene = nullptr;
    HoScene* pointersLayer = nullptr;
    HoScene* mainScene = nullptr;   // null until the first switch
    HoScene* activeScene = nullptr; // null until the first tick chooses one
    bool systemResourcesLocked = false;

    // Game-scene functions the engine flow calls by name (made when missing by initSystemVariables).
    HoScriptFunction* onInvalidUse = nullptr;
    HoScriptFunction* onGenericDummyUse = nullptr;
    HoScriptFunction* onGenericRightClick = nullptr;
    HoScriptFunction* onForcedFullscreenMode = nullptr;
    HoScriptFunction* inventoryHooks[kInventoryHookCount] = {};
    // Cells of system variables and interface elements bound by initSystemVariables.
    HoContentCells cells;
    HoInterfaceBindings interfaceBindings;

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
    // Ticked and drawn after the interface; borrowed, their owners remove them.
    EArray<ETickable*, 10> tickables;
    EArray<ERenderable*, 10> renderables;

    int32_t tickCounter = 0;
    double elapsedTime = 0;
    int32_t pauseCountdown = 0;

    // What the set was told so far (besides the signals it raised).
    int contentLoadedCount = 0;
    int profileReloadCount = 0;
    int musicResumeCount = 0;
    float shownLoadingPercentage = -1;

private:
    // Steps of init that later features fill; each does nothing yet.
    void startPenaltyEffect() {}
    void loadInventory() {}
    void setupInventoryBar() {}
    void readProfiles() {}
    void bindProfileVariables(int slot) { (void)slot; }
    void loadCursors() {}
    void startSaveWriter() {}
    void readTaskData() {}

    void fillPools();
    void readContentSettings();
    void addLoadingShare(float share);
    // The configured share (percent) of a loading step, spread over the registered scenes.
    // whole: only the whole part of each scene's share counts.
    float loadingShare(const char* key, float fallback, bool whole = false) const;
    void registerListedScenes(const HoConfiguration& list);
    // A generated content keeps the trees of the common folder and of its listed scenes.
    void registerGeneratedScenes(const HoConfiguration& list, const EGeneratedContentInfo& generated);
    // From scene up through its parents, the first whose folder encloses sceneFolder; null when none.
    HoScene* findEnclosingScene(HoScene* from, const char* sceneFolder) const;
    void bindInterfaceElements();

    void switchScene();
    void fadeOutStep();
    void fadeInStep();
    bool contentChangeFadeStep();
    // Fade length in ticks of a scene's open or close time; 50 without the scene's value.
    static int32_t fadeTicks(HoScene* scene);

    std::vector<std::unique_ptr<HoScene>> scenes_;
    HoScriptState scriptState_;
    std::string recodeBuffer_;
    // "##music_fade_off": the game keeps no such option, so the set holds the cell.
    EValue musicFadeOff_;
    bool inGotoScene_ = false;
};
