// Loading a content set's scenes and scripts, and the system variables its scripts see.
#include "Game/Content/HoContent.h"
#include "Game/Content/HoContentInit.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Text/HoLocalization.h"
#include "Game/Content/Natives/HoContentNatives.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <string>

using HoContentInit::systemVariable;

namespace {

// A localization text variable. A name ending in "_" and two digits also makes the array
// variable without the suffix (the script context shares the item's cell), unsaved as well.
void textVariable(HoScene* scene, const std::string& variableName, const char* text) {
    // Only the full name gets the text: "##txt_hint_01" is filled here, then its stem "##txt_hint"
    // is made without a text of its own.
    systemVariable(scene, variableName.c_str())->setText(text);
    if (const std::string_view stem = HoContentInit::numberedStem(variableName); !stem.empty())
        systemVariable(scene, std::string(stem).c_str());
}

} // namespace

// The order is the hook index. A name beyond kInventoryHookCount would not compile, while a
// missing one would leave a null pointer at the end.
const char* const kInventoryHookNames[kInventoryHookCount] = {
    "on_untake_element",      "on_take_inventory_item",    "on_pick_inventory_item", "on_picked_inventory_item",
    "on_inventory_scrolling", "on_use_inventory",          "on_diary_picked",        "on_hover_inventory_item",
    "on_scroll_inventory",    "on_scroll_inventory_begin", "on_scroll_inventory_end", "on_inventory_slidein",
    "on_inventory_slideout"};

namespace HoContentInit {

// "hint_01" has '_' at 4 and digits at 5 and 6, so it gives "hint"; "hint_1" and "hint_001" give
// nothing. The result points into the caller's characters and has no terminator of its own, which
// is why textVariable copies it before taking c_str().
std::string_view numberedStem(std::string_view name) {
    const size_t length = name.size();
    auto digit = [name](size_t at) { return std::isdigit(static_cast<unsigned char>(name[at])) != 0; };
    // The length test comes first to keep the indexes from wrapping below zero on short names. A
    // bare "_01" fails it too, as its stem would be empty.
    if (length > 3 && name[length - 3] == '_' && digit(length - 2) && digit(length - 1))
        return name.substr(0, length - 3);
    return {};
}

// The saved flag is cleared on a variable that already existed as well as on a new one. scene must
// not be null.
EValue* systemVariable(HoScene* scene, const char* variableName, EValue* cell) {
    HoScriptVariable* variable = scene->scriptContext()->findOrCreateVariable(variableName, cell);
    variable->saved = 0;
    return variable->value;
}

// With 35 percent over 4 scenes each one gets 8.75, or 8 when whole is set; the cut fractions are
// not handed out elsewhere. An empty set gives 0 instead of dividing by zero.
float LoadingShare::perScene(const char* key, float fallback, bool whole) const {
    float percent = engine_.configFloat(key, fallback);
    if (sceneCount_ == 0)
        return 0;
    float share = percent / static_cast<float>(sceneCount_);
    return whole ? static_cast<float>(static_cast<int>(share)) : share;
}

void LoadingShare::add(float share) const {
    engine_.loadingPercentage = std::min(100.0f, engine_.loadingPercentage + share);
}

// Lazy scenes add their shares without loading anything, so the percentage climbs by the same
// total however many are lazy: 35 + 15 + 10 = 60 points with the defaults.
void loadScenes(const SceneList& scenes, const LoadingShare& loading) {
    float sceneShare = loading.perScene("load_percentage_scene_load", 35);
    float scriptShare = loading.perScene("load_percentage_script_load", 15);
    for (auto& scene : scenes) {
        if (!scene->lazy) {
            scene->scriptContext()->loadScripts();
            loading.add(scriptShare);
            scene->setupBackdrop();
            // runScriptPasses reads this flag to pick the scenes it reports on.
            scene->setUp = true;
            loading.add(sceneShare);
        } else {
            loading.add(scriptShare);
            loading.add(sceneShare);
        }
    }
    float initShare = loading.perScene("load_percentage_scene_init", 10);
    // A second walk, so that settings are applied only once every non-lazy scene has its scripts
    // and backdrop.
    for (auto& scene : scenes) {
        if (!scene->lazy)
            scene->applySettings();
        loading.add(initShare);
    }
}

// Needs loadScenes to have run, since it binds the scripts read there. Binding is finished for all
// non-lazy scenes before the first "init" runs, so no init meets a non-lazy scene whose scripts
// are still unbound.
void runScriptPasses(const SceneList& scenes, const LoadingShare& loading) {
    float bindShare = loading.perScene("load_percentage_script_pre_init", 5);
    for (auto& scene : scenes) {
        if (!scene->lazy)
            scene->scriptContext()->bind();
        loading.add(bindShare);
    }
    float initShare = loading.perScene("load_percentage_script_init", 10);
    for (auto& scene : scenes) {
        if (!scene->lazy)
            scene->runScriptInit();
        loading.add(initShare);
    }
    // Reports come last, after every init, and go by setUp rather than by lazy.
    for (auto& scene : scenes)
        if (scene->setUp) {
            scene->scriptContext()->reportUnboundNames();
            scene->reportSetUpMistakes();
        }
}

// For the key "hint_01", "##txt_hint_01" holds the key itself and "##hint_01" the localized text;
// the stems "##txt_hint" and "##hint" are made along the way.
void setLocalizationVariables(const HoEngine& engine, HoScene* gameScene) {
    if (!gameScene || !engine.localization)
        return;
    for (const HoLocalization::HoLocalizationEntry* entry : engine.localization->entries()) {
        // A std::string cannot be built from a null key, so such entries are passed over.
        if (!entry->key)
            continue;
        std::string key = entry->key;
        textVariable(gameScene, "##txt_" + key, entry->key);
        textVariable(gameScene, "##" + key, entry->value);
    }
}

// The share is split over the scenes that really load here, not over the whole set, hence the
// counting walk first: 4 such scenes at the default 20 percent add 5 each.
void lockSystemResources(const SceneList& scenes, HoEngine& engine) {
    int count = 0;
    for (auto& scene : scenes)
        if (scene->isSystem && !scene->isLockedOnOpen())
            ++count;
    float share = count > 0 ? engine.configFloat("load_percentage_lock_resources", 20) / static_cast<float>(count) : 0;
    for (auto& scene : scenes) {
        if (scene->isSystem && !scene->isLockedOnOpen()) {
            // The percentage rises before the load starts. add() does not use the scene count, so
            // the size passed here has no effect on the amount.
            LoadingShare(engine, scenes.size()).add(share);
            scene->loadResources();
        }
    }
}

// Uses the same test as lockSystemResources to pair each unload with a load; a scene whose answers
// changed in between would break that pairing.
void releaseSystemResources(const SceneList& scenes) {
    for (auto& scene : scenes)
        if (scene->isSystem && !scene->isLockedOnOpen())
            scene->unloadResources();
}

} // namespace HoContentInit

// Does nothing without a game scene, because every variable and hook below lives in its script
// context. engine_->game may be null: the version is then empty and the flags taken from it are 0.
void HoContent::initSystemVariables() {
    if (!scenes_.gameScene())
        return;
    HoScene* game = scenes_.gameScene();
    HoScriptContext* context = game->scriptContext();
    HoGame* app = engine_->game;
    gameHooks_.onInvalidUse = context->findOrCreateFunction("on_invalid_use");
    gameHooks_.onGenericDummyUse = context->findOrCreateFunction("on_generic_dummy_use");
    gameHooks_.onGenericRightClick = context->findOrCreateFunction("on_generic_right_click");

    systemVariable(game, "##content_name")->setText(name);
    systemVariable(game, "##platform")->setText(HoEngine::intern("WIN"));
    systemVariable(game, "##GAME_TYPE")->setText(HoEngine::intern("DESKTOP"));
    systemVariable(game, "##UDID")->setText(HoEngine::intern("PC_NUV_UDID"));
    systemVariable(game, "##version")->setText(HoEngine::intern(app ? app->settings.GameVersion.c_str() : ""));
    systemVariable(game, "##sessionId")->setText(HoEngine::intern("PC_session_id"));
    systemVariable(game, "##streaming")->setNumber(0);
    // A limit of 4096 or more gives 1, and 2048 gives 0.
    systemVariable(game, "##hd_support")->setNumber(app && app->maxTextureSize >= 4096 ? 1 : 0);
    systemVariable(game, "##widescreen")->setNumber(app && app->settings.WideScreen ? 1 : 0);
    systemVariable(game, "##m3_is_low_end")->setNumber(0);
    systemVariable(game, "##e_is_ce")->setNumber(app && app->collectorsEdition ? 1 : 0);
    systemVariable(game, "##e_is_survey")->setNumber(engine_->configInt("game.is_survey", 0) != 0 ? 1 : 0);
    if (app) {
        // These variables use the option cells themselves, so a script's write changes the option
        // with no copying step. The options must therefore outlive the script variables bound to
        // them.
        HoGameOptions& options = app->options;
        systemVariable(game, "##fullscreen_mode", &options.fullscreen);
        systemVariable(game, "##hardware_cursor", &options.hardware_cursor);
        systemVariable(game, "##music_volume", &options.music);
        systemVariable(game, "##cutscene_music_volume", &options.cutscene_music);
        systemVariable(game, "##sound_volume", &options.sfx);
        systemVariable(game, "##voice_volume", &options.voice);
        systemVariable(game, "##fixed_aspect_ratio", &options.fixed_aspect_ratio);
        systemVariable(game, "##hd_graphic", &options.hd_graphics);
    }
    systemVariable(game, "##music_fade_off", &music_.fadeOffCell());
    gameHooks_.onForcedFullscreenMode = context->findOrCreateFunction("on_forced_fullscreen_mode");
    inventory_.bindHooks(*context);

    // Runs before setInventoryScene below, as the "##inventory_scene" cell is fetched here.
    cells_.bind(*game, scriptState_);

    installNatives(*this);
    bindInterfaceElements();
    if (scenes_.layers().inventory)
        cells_.setInventoryScene(scenes_.layers().inventory);
}

// Keeps pointers to the value cells so that later code can reach them without a lookup by name.
// They belong to the game scene's variables and must not be used after those are gone.
void HoContentCells::bind(HoScene& game, HoScriptState& state) {
    overrideInventoryAnim_ = systemVariable(&game, "#e_override_inventory_anim");
    pointerX_ = systemVariable(&game, "##pointer_x");
    pointerY_ = systemVariable(&game, "##pointer_y");
    transitionScene_ = systemVariable(&game, "##transition_scene");
    state.currentTaskCell = systemVariable(&game, "#@");
    state.currentTaskElementCell = systemVariable(&game, "#$");
    inventoryIndex_ = systemVariable(&game, "##inventory_index");
    forceInventory_ = systemVariable(&game, "#force_inventory");
    // No pointer is kept: the call only makes the variable exist and keeps it out of saves.
    systemVariable(&game, "#instant_hints_count");
    state.showHintCell = systemVariable(&game, "##show_hint");
    state.activeSceneCell = systemVariable(&game, "##active_scene");
    state.mainSceneCell = systemVariable(&game, "##main_scene");
    state.rootSceneCell = systemVariable(&game, "##root_scene");
    inventoryScene_ = systemVariable(&game, "##inventory_scene");
    paused_ = systemVariable(&game, "##paused");
    state.profileIndexCell = systemVariable(&game, "##profile_index");
    saveDisabled_ = systemVariable(&game, "##save_disabled");
}

// The returned cells are dropped here too; what counts is that the HUD's scripts find these names
// and that saves leave them out.
void HoContentCells::bindHud(HoScene& hud) {
    for (const char* hint : {"#hint_shown", "#hint_for_glitter", "#hint_element", "#hint_element_item",
                             "#hint_glitter_element"})
        systemVariable(&hud, hint);
}

void HoContent::bindInterfaceElements() {
    if (scenes_.layers().hud)
        HoContentCells::bindHud(*scenes_.layers().hud);
    // Binding comes before the question for the inventory background, which may still be null if
    // the layers have none.
    interfaceBindings_.bind(scenes_.layers(), engine_->configFloat("hud.msg.min_alpha", 0));
    if (ESceneElement* bar = interfaceBindings_.inventoryBackground())
        inventory_.attachDrawHook(*bar);
}
