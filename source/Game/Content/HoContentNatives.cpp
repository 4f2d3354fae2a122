/*
 * Connects function names that scripts call to C++ handlers of the content set. installNatives
 * walks a table, picks the game, HUD or journal scene by each row's scope, and finds or creates
 * the named function in that scene's script context. A row with a handler also stores it there,
 * with the set as its argument, and the handler casts that argument back and forwards the call.
 * The set's scene pointers must be filled in before the walk, since rows for an absent scene are
 * skipped.
 */
#include "Game/Content/HoContentNatives.h"

#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoScriptContext.h"

#include <iterator>

namespace {

// "e_reset_custom_tooltip" is kept for the scripts that call it; it does nothing.
void nativeNothing(void*, HoScriptCommand*) {}

// The cast is valid only because installNatives stores a HoContent pointer as the callback
// argument.
void nativeRequestHint(void* content, HoScriptCommand*) { static_cast<HoContent*>(content)->requestHint(); }

void nativeRequestGlitterHint(void* content, HoScriptCommand*) {
    static_cast<HoContent*>(content)->requestGlitterHint();
}

// The journal names the location in "##check_location_name" and reads "##location_tasks_state".
void nativeCheckLocationTasks(void* content, HoScriptCommand*) {
    // With a null cell, checkLocationTasks falls back to the game scene's "##location_tasks_state"
    // and writes -1 there.
    static_cast<HoContent*>(content)->checkLocationTasks(nullptr, nullptr);
}

} // namespace

// A null callback means the name is only created as a script function, with no C++ behind it.
const HoNativeBinding kContentNatives[] = {
    {HoNativeScope::Game, "check_fullscreen_mode", nullptr},
    {HoNativeScope::Game, "update_hardware_cursor", nullptr},
    {HoNativeScope::Game, "update_aspect_ratio", nullptr},
    {HoNativeScope::Game, "update_hd_graphics", nullptr},
    {HoNativeScope::Game, "scroll_inventory", nullptr},
    {HoNativeScope::Game, "save_settings", nullptr},
    {HoNativeScope::Game, "reset_profile", nullptr},
    {HoNativeScope::Game, "delete_profile", nullptr},
    {HoNativeScope::Game, "load_profile", nullptr},
    {HoNativeScope::Game, "select_profile", nullptr},
    {HoNativeScope::Game, "delete_savegame", nullptr},
    {HoNativeScope::Game, "load_quicksave", nullptr},
    {HoNativeScope::Game, "save_profile", nullptr},
    {HoNativeScope::Game, "save_profiles", nullptr},
    {HoNativeScope::Game, "check_profile_name", nullptr},
    {HoNativeScope::Hud, "engine_request_hint", nativeRequestHint},
    {HoNativeScope::Hud, "engine_request_glitter_hint", nativeRequestGlitterHint},
    {HoNativeScope::Hud, "e_reset_custom_tooltip", nativeNothing},
    {HoNativeScope::Journal, "check_location_tasks", nativeCheckLocationTasks},
};

const int kContentNativeCount = static_cast<int>(std::size(kContentNatives));

void installNatives(HoContent& content) {
    for (const HoNativeBinding& row : kContentNatives) {
        // Any scope other than Game and Hud ends up at the journal layer, so a new scope needs its
        // own branch here.
        HoScene* scene = row.scope == HoNativeScope::Game  ? content.gameScene
                         : row.scope == HoNativeScope::Hud ? content.hudLayer
                                                           : content.journalLayer;
        if (!scene)
            continue;
        HoScriptFunction* function = scene->scriptContext()->findOrCreateFunction(row.name);
        // Tested after the function is created, and leaves a callback set earlier as it was.
        if (!row.callback)
            continue;
        function->nativeCallback = row.callback;
        function->callbackArgument = &content;
    }
}
