#pragma once

#include <string>
#include <string_view>
#include <vector>

class EValue;
class HoInventoryItem;
class HoResourceManager;
class HoScene;
class HoScriptContext;
class HoScriptScene;
class HoScriptVariable;
struct HoScriptState;

// What the script layer needs of the content set that runs it. HoContent implements it and
// owns what it hands out; tests use a fake. Calls come from the thread that runs the set's
// scripts (the main thread, or the content-change thread while the set is built). The
// operations with a body answer "nothing" until the game flow overrides them.
class HoScriptHost {
public:
    // The execution state shared by every scene of the set.
    virtual HoScriptState& scriptState() = 0;
    // The scene registered under that full name; null when there is none.
    virtual HoScriptScene* findScriptScene(const char* name) = 0;
    // The script side of a scene that a value of kind 6 points at; null when none.
    virtual HoScriptScene* scriptSceneOf(HoScene* scene) = 0;
    // The context of the set's game scene (game-wide variables, functions and signals); null
    // until the game scene exists. May be the asking context itself.
    virtual HoScriptContext* gameContext() = 0;
    // Shows a script error (the engine's message callback and log). The context has already
    // set the state's error flag.
    virtual void showScriptError(const char* text) = 0;
    // As showScriptError, with the line the log gets instead: the text with the file and line
    // of the statement that met the error.
    virtual void showLocatedScriptError(const char* text, const char* logged) {
        (void)logged;
        showScriptError(text);
    }
    // The resource manager sounds come from; null when there is none.
    virtual HoResourceManager* scriptResources() = 0;
    // A "data/game.cfg" text; null when the key is absent.
    virtual const char* configText(const char* key) = 0;
    // The keys "data/game.cfg" has, for "did you mean" when a script names one it lacks.
    virtual std::vector<std::string_view> configKeys() { return {}; }
    // The game setting "RuntimeSoundLoading".
    virtual bool runtimeSoundLoading() { return false; }

    // The set's inventory item of an interned name; null when none.
    virtual HoInventoryItem* findScriptItem(const char* name) { (void)name; return nullptr; }
    // Why no item of the set can be found (its item list cannot be read), said after the first
    // missing item's report in place of every other; empty when the list loads.
    virtual std::string missingItemsCause() { return {}; }
    // An item's interned name; null when unknown.
    virtual const char* itemName(HoInventoryItem* item) { (void)item; return nullptr; }
    // The cell of an item's member (built-in, else named property made when create).
    virtual EValue* itemMember(HoInventoryItem* item, const char* name, bool create) {
        (void)item; (void)name; (void)create;
        return nullptr;
    }
    // The variable of that full name ("#&gold") in profile store index (1..10), made when
    // missing; null when the set keeps no such store.
    virtual HoScriptVariable* profileVariable(int index, const char* name) { (void)index; (void)name; return nullptr; }
    // The scenes a pass runs for: set to the scene (its main and root scene) around bind and
    // init, and back to null after. The state's cells are already written.
    virtual void setPassScenes(HoScriptScene* active, HoScriptScene* main, HoScriptScene* root) {
        (void)active; (void)main; (void)root;
    }

protected:
    ~HoScriptHost() = default;
};
