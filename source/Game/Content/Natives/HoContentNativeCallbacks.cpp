#include "Game/Content/Natives/HoContentNativeCallbacks.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Saves/HoProfileList.h"
#include "Platform/Files/KFiles.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"
#include "Platform/System/KWindow.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cmath>

namespace {

HoContent& contentOf(void* content) { return *static_cast<HoContent*>(content); }

// The first argument (position 1) resolved for reading; null when absent. The compiled
// argument already names its cells, so the game scene's context resolves it like the caller's.
const EValue* argument(HoContent& content, HoScriptCommand* command) {
    HoScriptContext* context = content.scenes().gameContext();
    const EValue* parameter = command ? command->parameter(1) : nullptr;
    if (!context || !parameter || parameter->kind() == vtNone)
        return nullptr;
    return context->resolveValue(parameter, kResolveRead);
}

// The slot argument rounded, or "##profile_index" without one; 0 when it is no slot.
int slotArgument(HoContent& content, HoScriptCommand* command) {
    const EValue* given = argument(content, command);
    if (!given || given->kind() != vtNumber)
        return content.profiles().profileSlot();
    const int slot = roundToInt(given->number());
    return slot >= 1 && slot <= HoProfileList::kProfiles ? slot : 0;
}

// A set data/content.cfg lists (only such a set has save games); any other name is told at
// the calling statement, and the native does nothing with it.
bool listedSetArgument(HoContent& content, HoScriptCommand* command, const char* set, const char* native) {
    if (content.profiles().listedSet(set))
        return true;
    if (HoScriptContext* context = content.scenes().gameContext())
        context->reportError(std::string(native) + ": data/content.cfg lists no set " + (set ? set : "(none)") +
                                 ", so it has no save games",
                             command ? command->sourceName : nullptr, command ? command->line : 0);
    return false;
}

} // namespace

void nativeCheckFullscreenMode(void* content, HoScriptCommand*) {
    HoContent& set = contentOf(content);
    HoGame* game = set.engine()->game;
    if (game && game->checkFullscreenMode() && set.gameHooks().onForcedFullscreenMode)
        set.gameHooks().onForcedFullscreenMode->call(false, nullptr);
}

void nativeUpdateAspectRatio(void* content, HoScriptCommand*) {
    HoGame* game = contentOf(content).engine()->game;
    KWindow* window = game ? game->getWindow() : nullptr;
    if (!window)
        return;
    window->setFixedAspectRatio(roundToInt(game->options.fixed_aspect_ratio.number()) != 0);
    // The flag takes effect when the full-screen window is made again.
    if (game->isFullscreen() && window->setFullscreen(false))
        window->setFullscreen(true);
}

void nativeUpdateHdGraphics(void* content, HoScriptCommand*) {
    if (HoGame* game = contentOf(content).engine()->game)
        game->setHdGraphics(roundToInt(game->options.hd_graphics.number()) > 0);
}

void nativeUpdateHardwareCursor(void* content, HoScriptCommand*) {
    if (HoGame* game = contentOf(content).engine()->game)
        game->applyHardwareCursor();
}

void nativeSaveSettings(void* content, HoScriptCommand*) {
    if (HoGame* game = contentOf(content).engine()->game)
        game->saveOptions();
}

void nativeScrollInventory(void* content, HoScriptCommand* command) {
    HoContent& set = contentOf(content);
    const EValue* given = argument(set, command);
    const float position = given && given->kind() == vtNumber ? std::trunc(given->number()) : 0;
    set.inventory().scrollTo(position);
}

void nativeResetProfile(void* content, HoScriptCommand* command) {
    HoContent& set = contentOf(content);
    set.profiles().deleteProfile(slotArgument(set, command));
}

void nativeDeleteProfile(void* content, HoScriptCommand* command) {
    HoContent& set = contentOf(content);
    set.profiles().deleteProfileAndShift(slotArgument(set, command));
}

void nativeLoadProfile(void* content, HoScriptCommand*) {
    HoContent& set = contentOf(content);
    if (set.profiles().profileSlot() < 1)
        return;
    set.engine()->joinContentThread();
    set.engine()->loadProfile();
}

void nativeSelectProfile(void* content, HoScriptCommand* command) {
    HoContent& set = contentOf(content);
    set.profiles().selectProfile(slotArgument(set, command));
}

void nativeDeleteSavegame(void* content, HoScriptCommand* command) {
    HoContent& set = contentOf(content);
    const int slot = set.profiles().profileSlot();
    if (slot < 1)
        return;
    const EValue* given = argument(set, command);
    const char* contentName = given ? given->text() : nullptr;
    if (!listedSetArgument(set, command, contentName, "delete_savegame"))
        return;
    const char* profile = HoProfileFiles::nameText(set.profiles().profileName(slot));
    if (const char* other = set.profiles().profileSharingSave(profile, contentName, slot)) {
        KLog::print("Profiles: the save of %s in %s is also %s's; it stays", profile, contentName, other);
        return;
    }
    set.profiles().profileFiles().removeSave(set.profiles().profileName(slot), contentName);
}

void nativeLoadQuicksave(void* content, HoScriptCommand*) {
    // In the state folder like every save: the working folder is wherever the game was started.
    HoContent& set = contentOf(content);
    const std::string path = set.profiles().profileFiles().quicksavePath();
    if (!path.empty())
        set.loadProfileFile(path);
}

void nativeSaveProfile(void* content, HoScriptCommand*) {
    HoContent& set = contentOf(content);
    const bool fadingOut = set.transitionState == kTransitionFadeOut;
    HoGame* game = set.engine()->game;
    if (!game || !game->getWindow() || !game->getWindow()->isQuit()) {
        if (!fadingOut)
            set.saveGames().saveProfile(true);
        return;
    }
    // The window closes (the game's on_cleanup): no arrival follows to save. A fade-out to a
    // scene of the set is saved as it is now, bound for that scene; a set on its way out for
    // another (whose script saved before it asked) is not saved again, without its close-ups.
    HoEngine* engine = set.engine();
    const bool leavingSet = engine->hasNext() || engine->buildingContent() || (fadingOut && !set.transition().target());
    if (!leavingSet)
        set.saveGames().saveProfile(true);
}

void nativeSaveProfiles(void* content, HoScriptCommand*) {
    contentOf(content).profiles().saveProfiles();
}

void nativeCheckProfileName(void* content, HoScriptCommand* command) {
    HoContent& set = contentOf(content);
    const EValue* given = argument(set, command);
    const char* typed = given ? given->text() : nullptr;
    // A name that can name no save file (empty, or with separators) is refused like a taken one,
    // so the script never makes a profile that could not be saved or chosen.
    bool taken = typed && !KSystem::isSafeFileName(typed);
    if (taken)
        KLog::print("Profiles: the name \"%s\" cannot be a profile's", typed);
    for (int slot = 1; slot <= HoProfileList::kProfiles && typed; ++slot)
        taken = taken || sameProfileName(HoProfileFiles::nameText(set.profiles().profileName(slot)), typed);
    // Nor a name whose save files would be another profile's ("Ada_x" beside "Ada" when the
    // game lists "story" and "x_story").
    if (const char* other = !taken && typed ? set.profiles().profileSharingAnySave(typed) : nullptr) {
        KLog::print("Profiles: the name \"%s\" would share save files with the profile %s", typed, other);
        taken = true;
    }
    if (set.scenes().gameScene())
        set.scenes().gameScene()->scriptContext()->findOrCreateVariable("##duplicated_profile")->value->setNumber(taken ? 1 : 0);
}

void nativeCheckSavegame(void* content, HoScriptCommand* command) {
    HoContent& set = contentOf(content);
    const EValue* given = argument(set, command);
    const bool named = given && given->kind() == vtText;
    const char* contentName = named ? given->text() : set.name;
    // Without a name the running set is asked: one made by generate_content has no save game.
    const bool listed = named ? listedSetArgument(set, command, contentName, "check_savegame")
                              : set.profiles().listedSet(contentName);
    const int slot = set.profiles().profileSlot();
    const bool saved =
        listed && slot >= 1 && set.profiles().profileFiles().hasSave(set.profiles().profileName(slot), contentName);
    if (set.scenes().gameScene())
        set.scenes().gameScene()->scriptContext()->findOrCreateVariable("##savegame_exists")->value->setNumber(saved ? 1 : 0);
}
