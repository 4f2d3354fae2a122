/*
 * Binds the script names of the native functions to C++ callbacks through one table.
 * installNatives walks the rows, picks the scene of each row's scope and stores the callback in
 * that scene's script context, together with a pointer to the content set. When a script calls the
 * function, the callback casts that pointer back, so the set must outlive the functions installed
 * for it.
 */
#include "Game/Content/Natives/HoContentNatives.h"

#include "Game/Content/HoContent.h"
#include "Game/Content/Natives/HoContentNativeCallbacks.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <iterator>

namespace {

// "e_reset_custom_tooltip" is kept for the scripts that call it; it does nothing.
void nativeNothing(void*, HoScriptCommand*) {}

// The cast holds because installNatives stores a HoContent pointer as the callback argument; the
// void pointer carries no type to check.
void nativeRequestHint(void* content, HoScriptCommand*) { static_cast<HoContent*>(content)->hints().requestHint(); }

void nativeRequestGlitterHint(void* content, HoScriptCommand*) {
    static_cast<HoContent*>(content)->hints().requestGlitterHint();
}

// The journal names the location in "##check_location_name" and reads "##location_tasks_state".
void nativeCheckLocationTasks(void* content, HoScriptCommand*) {
    static_cast<HoContent*>(content)->hints().checkLocationTasks(nullptr, nullptr);
}

} // namespace

// A row's scope decides whose script context gets the function, so a name is bound only in the
// scene of that scope.
const HoNativeBinding kContentNatives[] = {
    {HoNativeScope::Game, "check_fullscreen_mode", nativeCheckFullscreenMode},
    {HoNativeScope::Game, "update_hardware_cursor", nativeUpdateHardwareCursor},
    {HoNativeScope::Game, "update_aspect_ratio", nativeUpdateAspectRatio},
    {HoNativeScope::Game, "update_hd_graphics", nativeUpdateHdGraphics},
    {HoNativeScope::Game, "scroll_inventory", nativeScrollInventory},
    {HoNativeScope::Game, "save_settings", nativeSaveSettings},
    {HoNativeScope::Game, "reset_profile", nativeResetProfile},
    {HoNativeScope::Game, "delete_profile", nativeDeleteProfile},
    {HoNativeScope::Game, "load_profile", nativeLoadProfile},
    {HoNativeScope::Game, "select_profile", nativeSelectProfile},
    {HoNativeScope::Game, "delete_savegame", nativeDeleteSavegame},
    {HoNativeScope::Game, "load_quicksave", nativeLoadQuicksave},
    {HoNativeScope::Game, "save_profile", nativeSaveProfile},
    {HoNativeScope::Game, "save_profiles", nativeSaveProfiles},
    {HoNativeScope::Game, "check_profile_name", nativeCheckProfileName},
    {HoNativeScope::Game, "check_savegame", nativeCheckSavegame},
    {HoNativeScope::Hud, "engine_request_hint", nativeRequestHint},
    {HoNativeScope::Hud, "engine_request_glitter_hint", nativeRequestGlitterHint},
    {HoNativeScope::Hud, "e_reset_custom_tooltip", nativeNothing},
    {HoNativeScope::Journal, "check_location_tasks", nativeCheckLocationTasks},
};

// Counted here because the header declares the array without a size, so other files cannot work it
// out.
const int kContentNativeCount = static_cast<int>(std::size(kContentNatives));

void installNatives(HoContent& content) {
    for (const HoNativeBinding& row : kContentNatives) {
        // The last branch takes whatever is neither Game nor Hud, so a new scope needs its own
        // case or it lands in the journal.
        HoScene* scene = row.scope == HoNativeScope::Game  ? content.scenes().gameScene()
                         : row.scope == HoNativeScope::Hud ? content.scenes().layers().hud
                                                           : content.scenes().layers().journal;
        // A skipped row is not remembered; a scene made later gets its functions only from another
        // call.
        if (!scene)
            continue;
        // Finds before it creates, so a function the context already has keeps its object and just
        // gains the callback.
        HoScriptFunction* function = scene->scriptContext()->findOrCreateFunction(row.name);
        if (!row.callback)
            continue;
        function->nativeCallback = row.callback;
        function->callbackArgument = &content;
    }
}
