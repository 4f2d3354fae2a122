#pragma once

#include <cstdint>
#include <unordered_set>

class HoScriptBlock;
class HoScriptScene;
class HoScriptTask;
class EValue;

// The execution state every statement of a content set runs under, shared by all its scenes.
// The content set owns one (HoScriptHost::scriptState); a set built on the content-change
// thread binds and initialises its scripts with its own. Plain data: the passes and handlers
// read and write the fields directly. The cells point into the game scene's variables and are
// null until the content set binds them.
struct HoScriptState {
    // The block whose local table holds the "%" variables; null outside any "B" block.
    HoScriptBlock* currentBlock = nullptr;
    // The task statements run on behalf of; null when none. Mirrored into "#@" and "#$".
    HoScriptTask* currentTask = nullptr;
    EValue* currentTaskCell = nullptr;        // "#@": the task (kind 10)
    EValue* currentTaskElementCell = nullptr; // "#$": its bound element (kind 4) or none

    EValue* showHintCell = nullptr;    // "##show_hint"
    EValue* activeSceneCell = nullptr; // "##active_scene"
    EValue* mainSceneCell = nullptr;   // "##main_scene"
    EValue* rootSceneCell = nullptr;   // "##root_scene"
    EValue* profileIndexCell = nullptr; // "##profile_index"

    // Set by a scene's input handling around its declaration pass.
    bool declarationMode = false;
    // Set by the hint search around its run pass; glitterHint marks the glitter form.
    bool hintMode = false;
    bool glitterHint = false;
    // Set while an "on_dummy_use" block runs in place of the generic answer: "msg" stays quiet.
    bool msgSuppressed = false;
    // Set at the start of each tick when the previous tick counted blocking activity.
    bool scriptBusy = false;
    // Raised by pending blocking work of the tick ("after", "msg_top", "set_image"); "music"
    // counts in the content set's animation counter.
    int32_t activityCounter = 0;
    // Raised when a task changes in a way the hints and the task list must see.
    bool taskChangeFlag = false;
    // Tasks found completed (state 4) by the end-of-tick steps of this tick.
    int32_t completedTasks = 0;
    // Set by every script error, whether or not anything was shown.
    bool scriptErrorFlag = false;
    // Scene variables ("$name", interned) that a script names as another scene's, which may
    // give them a value; any name when a script builds one at run time ("hall::#%name"). A set:
    // every reload compiles its names again.
    std::unordered_set<const char*> variablesNamedAcross;
    bool variableNamesBuilt = false;
    // The scene whose own code runs: the scene of the pass (init, tick, signals) or of the
    // pending block under way, also through the functions it calls, which may be other scenes'
    // or the game's. A scene's clear runs its pending blocks: they read its names whatever
    // function they go through (HoScriptContext::refusesTornDown). Null outside any.
    const HoScriptScene* codeScene = nullptr;

    // Sets codeScene while it lives.
    class OwnCode {
    public:
        OwnCode(HoScriptState& state, const HoScriptScene* scene) : state_(state), saved_(state.codeScene) {
            state.codeScene = scene;
        }
        ~OwnCode() { state_.codeScene = saved_; }
        OwnCode(const OwnCode&) = delete;
        OwnCode& operator=(const OwnCode&) = delete;

    private:
        HoScriptState& state_;
        const HoScriptScene* saved_;
    };
};
