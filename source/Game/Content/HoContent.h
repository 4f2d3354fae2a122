#pragma once

#include "Core/App/HoContentSet.h"
#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Game/Content/EContentType.h"
#include "Game/Content/Hints/HoHints.h"
#include "Game/Content/Hints/HoTaskData.h"
#include "Game/Content/HoContentRecords.h"
#include "Game/Content/HoInterfaceBindings.h"
#include "Game/Content/Host/HoContentHost.h"
#include "Game/Content/Hud/HoHudMessage.h"
#include "Game/Content/Hud/HoTextRecoder.h"
#include "Game/Content/Input/HoContentInput.h"
#include "Game/Content/Music/HoMusic.h"
#include "Game/Content/Pointer/HoPointer.h"
#include "Game/Content/Pointer/HoTooltips.h"
#include "Game/Content/Saves/HoContentSaveResolver.h"
#include "Game/Content/Saves/HoContentState.h"
#include "Game/Content/Saves/HoProfiles.h"
#include "Game/Content/Saves/HoSaveGames.h"
#include "Game/Content/Scenes/HoContentScenes.h"
#include "Game/Content/Tick/HoTickState.h"
#include "Game/Content/Transitions/HoMiniScenes.h"
#include "Game/Content/Transitions/HoSceneTransition.h"
#include "Game/Inventory/HoInventory.h"
#include "Game/Inventory/HoPickFlights.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "Script/Runtime/HoScriptState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ERenderable;
class ETickable;
class HoConfiguration;
class HoEngine;
class HoParticleSystemInstance;
class HoScene;
class HoScriptContext;
class KGraphic;

// One playable body of game data: the scenes of one content folder under "data", the interface
// layers, the scene transition and the input record.
//
// Life: the engine makes a set (constructor: settings only, nothing loaded), runs init once on
// the thread that builds it (the main thread for "main", the content-change thread for a
// content change) and, once it has swapped the set in, uses it only on the main thread.
// init's steps, in order, are in HoContent::init.
//
// Ownership: the set owns its scenes (HoContentScenes, deleted with the set), its value pool
// and its content type. Every HoScene*, ESceneElement*, EValue* cell and HoScriptFunction* it
// hands out is borrowed from a scene and stays valid while the set lives (lazy scenes: until
// they are torn down). Hooks are null when the data has none.
class HoContent : public HoContentSet {
public:
    HoContent(HoEngine* engine, const char* folder, const char* name);
    ~HoContent() override;
    HoContent(const HoContent&) = delete;
    HoContent& operator=(const HoContent&) = delete;

    // --- What the engine calls (HoContentSet) ---
    void init() override;
    void update() override;
    void tick() override;
    // The engine's frame draws the set (render).
    void renderHud() override;
    // The main scene (cross-fading into its linked scene), the bottom mini scenes over their
    // backdrops, the hud, the top mini scenes, "over_hud" and "system_messages", the set's
    // renderables, then the transition fade.
    void render();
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
    void handleTextEvent(const KEvent& event) override;
    void raiseActiveSignal(const char* signalName) override;
    void putBackCarriedElement() override { input_.putBackCarriedElement(); }
    // The window's pause and the game scene's hooks (HoContentPause.cpp).
    void callGameFunction(const char* functionName) override;
    // Kept for the routing step, which calls "on_resume" once input no longer waits: a pause menu
    // the game opens there comes over the place a fade leads to, not into the fade.
    void windowCameBack() override;
    bool hasPausedMenu() const override;
    void drawPaused() override;
    // The engine's profile load (HoSaveGames::loadProfileFile).
    bool loadProfileFile(const std::string& path) override;
    const EValue* currentProfileName() const override;
    std::string saveGamePath(const EValue* name) const override;

    // Appends the interned names of the set's files: its scenes' (elements add none) and, in
    // XML mode, its "tasks_data.xml" when the file is there.
    void collectFiles(EArray<const char*>& files) const;

    // --- Scenes ---
    // The registered scenes and their roles (game, main and active scene, the layers).
    HoContentScenes& scenes() { return scenes_; }
    const HoContentScenes& scenes() const { return scenes_; }
    // Makes, flags and registers one scene (folder path, parent or null, local name); the system
    // flag forces a system scene. Null when no scene could be made.
    HoScene* registerScene(const char* folderPath, HoScene* parent, const char* name, bool system);
    // "data/<folder>/scenes.cfg", the set's list of scenes.
    std::string sceneListPath() const;

    // The texts that reveal a character at a time, recoded for their faces.
    HoTextRecoder& textRecoder() { return textRecoder_; }

    // --- The set's side of its hosts ---
    // What its scenes, scripts, event blocks and music ask (HoContentHost.h); made with the set.
    HoContentHost& host() { return host_; }
    bool ready() const { return ready_; }
    EProducer<EValue>& valuePool() { return values_; }
    HoScriptState& scriptState() { return scriptState_; }

    // --- The tick ---
    // The clock and what the tick's work says about input (Tick/HoTickState.h).
    HoTickState& tickState() { return tickState_; }
    const HoTickState& tickState() const { return tickState_; }
    // The scenes the tick updates, in drawing order: the game scene, the main scene (unless a
    // blocking mini scene covers it), the mini scenes and the layers; with "##paused" 1 only the
    // game scene, the front mini scene and the upper layers.
    void forEachLiveScene(const std::function<void(HoScene&)>& operation);
    // The script contexts the script passes run on: the game scene's, the active scene's (and
    // the main scene's under a non-blocking one, and in the tick the close-up whose close has
    // just ended) and the layers'.
    void forEachLiveScript(const std::function<void(HoScriptContext&)>& operation);
    // Turns the tick's activity counters into waiting, busy and closing, resets them and
    // chooses the scene that gets input (the front mini scene whose close has not ended, else
    // the main scene).
    void chooseActiveScene();

    // --- The parts: each owns its state; the folders beside this file name them ---
    HoContentInput& input() { return input_; }
    HoInventory& inventory() { return inventory_; }
    HoPickFlights& flights() { return flights_; }
    const HoPickFlights& flights() const { return flights_; }
    HoHudMessage& hudMessage() { return hudMessage_; }
    const HoHudMessage& hudMessage() const { return hudMessage_; }
    HoPointer& pointer() { return pointer_; }
    HoTooltips& tooltips() { return tooltips_; }
    HoSceneTransition& transition() { return transition_; }
    const HoSceneTransition& transition() const { return transition_; }
    HoMiniScenes& miniScenes() { return miniScenes_; }
    const HoMiniScenes& miniScenes() const { return miniScenes_; }
    HoMusic& music() { return music_; }
    const HoMusic& music() const { return music_; }
    HoHints& hints() { return hints_; }
    // The task data of XML saves: read by init, recorded with each save.
    HoTaskData& taskData() { return taskData_; }
    // The set's part of a save game.
    HoContentState& contentState() { return contentState_; }
    HoSaveGames& saveGames() { return saveGames_; }
    // How the save archives reach the set's scenes, items, pools and writer.
    HoContentSaveResolver& saveResolver() { return saveResolver_; }
    HoProfiles& profiles() { return profiles_; }

    // Starts the particle effect of that element of the "particles" layer at (x, y) in the
    // hud; retained effects join the set's running effects, the others are the caller's to
    // step and give back. Null without such an element.
    HoParticleSystemInstance* emitEffectByName(const char* effectName, float x, float y, bool retain);
    // "data/<folder>/unload_helper.cfg": the scenes a location switch releases; null without one.
    const HoConfiguration* unloadList() const { return unloadConfiguration_; }
    // Flights end, running effects go and looping sounds stop (a scene switch, the set going).
    void clearTransientEffects();

    // Makes the game flow's content set; the factory the program installs.
    static std::unique_ptr<HoContentSet> create(HoEngine* engine, const char* folder, const char* name);

    // The engine that made the set; it outlives the set.
    HoEngine* engine() const { return engine_; }
    // Null for a set without a name.
    const EContentType* contentType() const { return contentType_.get(); }
    // The last name "change_content" asked for (interned); null when none.
    const char* pendingContentName() const { return pendingContentName_; }
    void noteContentRequest(const char* interned) { pendingContentName_ = interned; }

    const HoContentOptions& options() const { return options_; }
    // Benchmarks compare the save forms on one set.
    void setXmlSaves(bool xml) { options_.xmlSaves = xml; }

    // "particle_multiplier" of the settings, 0 to 1.
    float particleMultiplier() const { return particles_.multiplier; }

    const HoGameHooks& gameHooks() const { return gameHooks_; }
    // Cells of system variables and interface elements bound by initSystemVariables.
    HoContentCells& cells() { return cells_; }
    const HoContentCells& cells() const { return cells_; }
    const HoInterfaceBindings& interfaceBindings() const { return interfaceBindings_; }

    // The set's particles, instances and running effects, handed to its scenes with the
    // multiplier.
    HoParticlePools* particlePools() { return &particles_; }
    // Ticked and drawn after the interface, in the order added; borrowed: their owners remove
    // them before they go. A removal while the tick walks them only marks the entry (the walk
    // sweeps it), so the walk reaches every other one once.
    void addTickable(ETickable* tickable) { tickables_.append(tickable); }
    void removeTickable(ETickable* tickable);
    void addRenderable(ERenderable* renderable) { renderables_.append(renderable); }
    void removeRenderable(ERenderable* renderable) { renderables_.removeOrdered(renderable); }

    // The current profile's task data file of this set (XML form); empty without a profile or
    // when its name forms no file.
    std::string taskDataSavePath() const;
    // Drawing in screen coordinates again: the world view of the whole screen.
    void resetView();

    const HoContentNotices& notices() const { return notices_; }

private:
    // Steps of init that need the set's own state (the rest: HoContentInit.h).
    // Registers the game scene and every scene of "data/<folder>/scenes.cfg".
    void discoverScenes();
    void initSystemVariables();
    void bindInterfaceElements();
    void readContentSettings();

    // Cells and particles of the set that outlive its scenes.
    EProducer<EValue> values_;
    HoParticlePools particles_;
    EArray<ETickable*, 10> tickables_;
    bool tickingTickables_ = false; // the tick walks tickables_ (removals only mark)
    // The close-ups whose close ended since the last script steps: the tick's script passes give
    // them their last run. Empty outside those passes (its capacity is kept from tick to tick).
    std::vector<HoScene*> closedScenes_;
    EArray<ERenderable*, 10> renderables_;
    HoGameHooks gameHooks_;
    HoEngine* engine_ = nullptr;
    HoContentCells cells_;
    HoInterfaceBindings interfaceBindings_;
    HoScriptState scriptState_;
    HoContentScenes scenes_{scriptState_};
    HoContentHost host_{*this};
    HoTickState tickState_;
    HoContentInput input_{*this};
    std::unique_ptr<EContentType> contentType_; // null for a set without a name
    const char* pendingContentName_ = nullptr;
    bool ready_ = false;
    HoContentOptions options_;
    HoConfiguration* unloadConfiguration_ = nullptr; // a reference held until the set goes
    bool systemResourcesLocked_ = false; // the system scenes' resources, held from init until the set goes
    HoTextRecoder textRecoder_;
    HoContentNotices notices_;
    HoContentSaveResolver saveResolver_{scenes_, inventory_, values_, saveGames_};
    HoHudMessage hudMessage_{*engine_, interfaceBindings_};
    HoMusic music_{*engine_, host_};
    HoTooltips tooltips_{*engine_};
    HoPickFlights flights_{*this};
    HoInventory inventory_{*this};
    HoHints hints_{host_, scenes_, scriptState_, options_, inventory_, tickState_};
    HoPointer pointer_{*this};
    // The solid fill that dims a paused frame; made at the first pause (main thread).
    std::unique_ptr<KGraphic> pauseDim_;
    HoContentState contentState_{*this};
    HoProfiles profiles_{*engine_, scenes_, scriptState_, options_, saveResolver_};
    HoSaveGames saveGames_{*this};
    HoTaskData taskData_{saveResolver_};
    HoMiniScenes miniScenes_{*this};
    HoSceneTransition transition_{*this};
};
