#pragma once

#include <cstdint>
#include <memory>
#include <string>

class EValue;
class HoEngine;
struct KEvent;

// Scene transition states of a content set.
enum HoTransitionState : int32_t {
    kTransitionNone = 0,
    kTransitionFadeOut = 1,
    kTransitionSwitch = 2,
    kTransitionFadeIn = 3,
    kTransitionContentChange = 4,
    kTransitionCutsceneMusic = 5,
};

// What the engine object and the application know of a content set. The game flow implements it
// (`HoContent`) and installs a factory at start-up, so the core never includes the layers above it.
// A set is built on the thread that builds it (the content-change thread for a content change) and
// used only on the main thread once the engine has swapped it in; the engine owns every set it made.
class HoContentSet {
public:
    virtual ~HoContentSet() = default;

    // Registers and loads the set's scenes and starts it; synchronous on the calling thread.
    virtual void init() = 0;
    // The ticks of one frame: the game's stepsDue, or the forced count when one is set.
    virtual void update() = 0;
    // One 10 ms tick.
    virtual void tick() = 0;
    // Draws the set as the last update left it.
    virtual void renderHud() = 0;
    // The settings read at initialisation and again when the game resumes (main thread).
    virtual void readSettings() = 0;
    // Mouse on or off and the cursor speed, handed to the kit.
    virtual void applyInputSettings() = 0;
    // Reads the profile list again (a pushed set coming back).
    virtual void reloadProfiles() = 0;
    // Plays the set's music track again (a pushed set coming back).
    virtual void resumeMusic() = 0;
    // Raises "content_loaded" in the active scene.
    virtual void raiseContentLoaded() = 0;
    // Publishes the engine's loading percentage to the active scene while a set loads.
    virtual void showLoadingPercentage(float percentage) = 0;
    // Starts the transition to the named scene; null or unknown: the start scene of "data/game.cfg".
    virtual void gotoSceneNamed(const char* name) = 0;
    // A window's mouse press, key or character, for the focused text field of the active scene.
    virtual void handleTextEvent(const KEvent& event) { (void)event; }
    // Raises the named signal in the active scene (nothing without one).
    virtual void raiseActiveSignal(const char* name) { (void)name; }
    // Calls the game scene's script function of that name, made empty when the scripts have
    // none; nothing without a game scene.
    virtual void callGameFunction(const char* name) { (void)name; }

    // The window came back from the background: the game scene's "on_resume". A set whose input
    // may wait answers it once the wait is over.
    virtual void windowCameBack() { callGameFunction("on_resume"); }
    // The window's pause: an element carried on the pointer goes back where it was taken.
    virtual void putBackCarriedElement() {}
    // The set has a scene "paused_menu": it is shown while paused, and the sounds it paused
    // stay paused when the window comes back until the scripts resume them.
    virtual bool hasPausedMenu() const { return false; }
    // The picture of a paused frame: the set as the last update left it, dimmed under a
    // centred "paused_menu" when the set has one.
    virtual void drawPaused() {}

    // Profiles, for the engine's profile load. The current profile's name cell (null for none).
    virtual const EValue* currentProfileName() const { return nullptr; }
    // This set's save game of the profile of that name; empty when the name forms no path.
    virtual std::string saveGamePath(const EValue* profileName) const { (void)profileName; return {}; }
    // Reads a save game into this set; false when it could not.
    virtual bool loadProfileFile(const std::string& path) { (void)path; return false; }

    const char* name = nullptr;   // interned
    const char* folder = nullptr; // interned
    int32_t transitionState = kTransitionNone;
    float fadeAlpha = 0;
    // Ticks the next update runs whatever the frame time says; 0 when none are forced.
    int32_t forcedSteps = 0;
    // The scene name the engine asked this set to open first (the restart buffer); null when none.
    const char* requestedScene = nullptr;
};

// Makes a content set of the given folder and name (interned); installed once by the program.
using HoContentFactory = std::unique_ptr<HoContentSet> (*)(HoEngine* engine, const char* folder,
                                                           const char* name);
void installContentFactory(HoContentFactory factory);
// The installed factory; null until the program installed one.
HoContentFactory contentFactory();

// Called by the engine's destructor once its content sets are gone and before its resources go,
// so the game flow can drop what it keeps per engine; installed once by the program.
using HoEngineEndHook = void (*)();
void installEngineEndHook(HoEngineEndHook hook);
HoEngineEndHook engineEndHook();
