// Save games of the current profile: when a save may be made, the two save forms, replacing the
// old save without losing it, loading with the backup as fallback, and the deferred save.
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoSceneValues.h"
#include "Platform/Files/KFiles.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>

using namespace HoSceneValues;

namespace {

// Save games older than this are not read.
constexpr int32_t kFirstSaveVersion = 35;

// Without a scene there is nothing to wait for, so null counts as idle.
bool sceneBusy(HoScene* scene) {
    return scene && (scene->scriptContext()->isBusy() || scene->hasPendingActions());
}

// Visits the bottom list before the top one and skips empty records. A visited record may still
// have a null scene, which the visitor has to allow for.
template <class Visit>
void forEachMiniScene(const std::vector<std::unique_ptr<EMiniSceneInfo>>& bottom,
                      const std::vector<std::unique_ptr<EMiniSceneInfo>>& top, Visit visit) {
    for (const auto* list : {&bottom, &top})
        for (const std::unique_ptr<EMiniSceneInfo>& record : *list)
            if (record)
                visit(*record);
}

} // namespace

bool HoContent::transferContentState(HoBinaryArchive& archive) {
    return contentState_.serializeContentBinary(archive);
}

bool HoContent::transferContentState(HoXmlArchive& archive) {
    return contentState_.serializeContent(archive);
}

// Keeps one archive and reuses it as long as the folder stays the same. A call with another folder
// destroys the previous archive, so a reference from an earlier call must not be held across it.
HoXmlArchive& HoContent::xmlArchiveFor(const std::string& folder) {
    // An archive bound to another profile's folder would write into it.
    if (!xmlArchive_ || xmlArchive_->folder() != folder) {
        xmlArchive_ = std::make_unique<HoXmlArchive>(&saveResolver);
        xmlArchive_->load(folder, true);
    }
    return *xmlArchive_;
}

// True while anything is under way that a save should not catch halfway: input waiting, a
// transition, an unfinished flight, a busy scene or a mini scene that is not steady. A main scene
// with gameplay is required, whereas a missing active scene is accepted.
bool HoContent::saveRefused() const {
    if (waiting || busy || closing || transitionState != kTransitionNone)
        return true;
    if (flights_.anyUnfinished())
        return true;
    if (!mainScene || !mainScene->isGameplay || sceneBusy(mainScene))
        return true;
    if (activeScene_ && !activeScene_->isGameplay)
        return true;
    bool miniSceneBusy = false;
    forEachMiniScene(bottomScenes, topScenes, [&miniSceneBusy](const EMiniSceneInfo& record) {
        miniSceneBusy = miniSceneBusy || record.state != EMiniSceneInfo::kSteady || sceneBusy(record.scene);
    });
    // Scripts can veto saving as well, by a non-zero value in this cell.
    return miniSceneBusy || isNonZero(cells.saveDisabled);
}

// Repeats whole passes until one finishes nothing, because finishing an action may start another,
// also in a layer already passed. If the passes finish 3, 1 and 0 actions, the third ends the
// loop. A deciding scene that is a cutscene is left out.
void HoContent::finishActionsBeforeSave(HoScene* deciding) {
    for (int finished = 1; finished > 0;) {
        finished = 0;
        if (deciding && !deciding->isCutscene)
            finished += deciding->finishPendingActions();
        forEachMiniScene(bottomScenes, topScenes, [&finished](const EMiniSceneInfo& record) {
            if (record.scene)
                finished += record.scene->finishPendingActions();
        });
        for (HoScene* layer : {hudLayer, overHudLayer})
            if (layer)
                finished += layer->finishPendingActions();
    }
}

// Brings the set to rest, then writes the game and after it the profile list. The steps change
// live state before saveRefused is asked, so even a refused save has put back the carried element
// and landed the flights. Forcing skips that one question; the slot, "#singleplay" and content
// kind tests apply either way.
bool HoContent::saveProfile(bool forced) {
    const int slot = profiles_.profileSlot();
    if (slot < 1)
        return false;
    // The active scene decides only if it is gameplay; otherwise the main scene does, and that may
    // be null.
    HoScene* deciding = activeScene_ && activeScene_->isGameplay ? activeScene_ : mainScene;
    if ((deciding && holds(cell(deciding, "#singleplay"), 1)) ||
        (contentType && contentType->kind == EContentType::kMain))
        return false;
    putBackCarriedElement();
    // A drag is ended through its own event before the pointer to the element is dropped, so the
    // scripts see the move finish.
    if (ESceneElement* pressed = input_.pressedElement) {
        pressed->fireEndMove();
        input_.pressedElement = nullptr;
        input_.dragStarted = false;
    }
    const bool fadingOut = transitionState == kTransitionFadeOut;
    if (!xmlSaves || fadingOut)
        finishActionsBeforeSave(deciding);
    // During a fade-out the scene is left now, ahead of the write. One round of signals and one
    // script run follow, in that order, so that what the leave handlers set off can still reach
    // the save.
    if (fadingOut && deciding) {
        deciding->onLeaving();
        deciding->onLeave();
        forEachLiveScript([](HoScriptContext& context) { context.tickSignals(); });
        forEachLiveScript([](HoScriptContext& context) { context.run(); });
    }
    flights_.landFlightsIntoBar();
    if (!forced && saveRefused())
        return false;
    if (cells.paused)
        cells.paused->setNumber(0);
    const HoProfileFiles files = profiles_.profileFiles();
    const std::string stem = files.saveStem(profiles_.profileName(slot), name);
    if (stem.empty())
        return false;
    ++profileSaveCount;
    if (!(xmlSaves ? saveGameXml(stem) : saveGameBinary(stem + ".sav", stem)))
        return false;
    profiles_.saveProfiles();
    return true;
}

// The transfer is the same call that loading uses; beginSave before it is what makes the archive
// take the state in rather than give it out.
bool HoContent::saveGameXml(const std::string& folder) {
    HoXmlArchive& archive = xmlArchiveFor(folder);
    archive.beginSave(folder);
    transferContentState(archive);
    archive.save();
    return true;
}

// The state is gathered in memory first and a file is opened only afterwards. False means that the
// archive could not begin.
bool HoContent::saveGameBinary(const std::string& path, const std::string& stem) {
    HoBinaryArchive archive(&saveResolver);
    if (!archive.beginWrite())
        return false;
    // A save with a failed record is never written: the previous one stays as it is.
    if (!transferContentState(archive)) {
        KLog::print("Profiles: the save '%s' could not be written", path.c_str());
        return true;
    }
    if (!KFiles::exists(path)) {
        archive.openWrite(path);
        archive.close();
        return true;
    }
    // With an earlier save in place the new one goes to a temporary file, and only a file that
    // opened and closed without error replaces the old one. A failed one is removed and the save
    // at path is untouched.
    const std::string temp = stem + ".temp";
    if (archive.openWrite(temp) && archive.close())
        HoProfileFiles::replaceWithBackup(temp, path, stem + ".bak", saveStepHook);
    else
        KFiles::removeFile(temp);
    return true;
}

// Reads a save into the set and returns true for a new game too, when there is no file to read. A
// file that exists but cannot be opened returns false with nothing deleted; only one that was
// opened and failed to read goes on to the backup handling at the end.
bool HoContent::loadProfileFile(const std::string& path) {
    const HoProfileFiles files = profiles_.profileFiles();
    const EValue* profile = profiles_.profileName(profiles_.profileSlot());
    const std::string stem = files.saveStem(profile, name);
    // Only the profile's own save is ever deleted or restored (never a quick save).
    const bool ownSave = !stem.empty() && path == files.savePath(profile, name);
    const std::string backup = stem + ".bak";
    std::string bytes;
    bool loaded = false;
    if (xmlSaves) {
        const HoProfileFiles::Read read = HoProfileFiles::readFile(path + "/global.sav", bytes);
        if (read == HoProfileFiles::Read::OpenError) {
            KLog::print("Profiles: cannot open the save '%s'", path.c_str());
            return false;
        }
        HoXmlArchive& archive = xmlArchiveFor(path);
        // No global document yet is a new game; one that is there but unreadable is a damaged
        // save, not an empty game reported as loaded.
        const bool readable = archive.load(path, false) || read == HoProfileFiles::Read::Missing;
        loaded = readable && transferContentState(archive);
    } else {
        HoProfileFiles::Read read = HoProfileFiles::readFile(path, bytes);
        // A missing own save with a backup beside it gets the backup renamed into its place and is
        // read again. If the rename fails, the result stays Missing and a new game starts.
        if (read == HoProfileFiles::Read::Missing && ownSave && KFiles::exists(backup) &&
            KFiles::renameFile(backup, path))
            read = HoProfileFiles::readFile(path, bytes);
        if (read == HoProfileFiles::Read::Missing)
            return true; // a new game
        if (read == HoProfileFiles::Read::OpenError) {
            KLog::print("Profiles: cannot open the save '%s'", path.c_str());
            return false;
        }
        HoBinaryArchive archive(&saveResolver);
        // The order matters: the version is checked before the transfer, so a file of version 34
        // is turned down without touching the content, while 35 is read.
        loaded = archive.openReadBytes(std::move(bytes)) && archive.version() >= kFirstSaveVersion &&
                 transferContentState(archive);
        archive.close();
    }
    if (loaded) {
        reloadProfiles();
        HoGame* app = engine->game;
        HoScene* game = gameScene;
        if (game) {
            // Both variables are set after the transfer, so they describe the running game and not
            // the one that made the save. A texture limit of 4096 counts as support, 4095 does
            // not.
            const bool hd = app && app->maxTextureSize > 4095;
            game->scriptContext()->findOrCreateVariable("##hd_support")->value->setNumber(hd ? 1 : 0);
            const bool wide = app && app->settings.WideScreen;
            game->scriptContext()->findOrCreateVariable("##widescreen")->value->setNumber(wide ? 1 : 0);
        }
        return true;
    }
    KLog::print("Profiles: the save '%s' could not be read", path.c_str());
    if (!ownSave)
        return false;
    // The unreadable binary file goes first, which leaves its name free for the backup. The backup
    // is not read here: this call still returns false, and a later load finds it under path.
    if (!xmlSaves)
        KFiles::removeFile(path);
    if (KFiles::exists(backup))
        KFiles::renameFile(backup, path);
    return false;
}

// A successful saveProfile has already written the list, so it is written here only when no game
// was saved.
void HoContent::autosave() {
    // A generated content's scenes are not a game of their own: only the list is kept.
    if (engine->findGeneratedContent(name) || !saveProfile(true))
        profiles_.saveProfiles();
}

void HoContent::runDeferredSave() {
    // Saving shrinks the list: walk a copy. The count is the set's own and compared with ">=",
    // so a list that shrank below it still saves.
    const std::vector<HoScene*> listed = scenesToSave;
    for (HoScene* scene : listed) {
        if (!deferredSaveRequested)
            return;
        if (!scene->changed || saveRefused())
            continue;
        // The count carries over between calls and grows by one for each changed scene that may be
        // saved. With three scenes listed, three such scenes save within one call, while a single
        // one saves on the third call.
        if (++deferredSaveTicks_ < listed.size())
            continue;
        deferredSaveTicks_ = 0;
        deferredSaveRequested = false;
        // The request is cleared before this attempt, so a refusal is not retried; the profile
        // list is still written.
        if (!saveProfile(false))
            profiles_.saveProfiles();
    }
}
