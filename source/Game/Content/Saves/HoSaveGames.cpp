#include "Game/Content/Saves/HoSaveGames.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Platform/Files/KFiles.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <algorithm>

using namespace HoSceneValues;

namespace {

// Save games older than this are not read.
constexpr int32_t kFirstSaveVersion = 35;

bool sceneBusy(HoScene* scene) {
    return scene && (scene->scriptContext()->isBusy() || scene->hasPendingActions());
}

// The open close-ups' records, bottom list first. visit runs no script: the lists stay as they are.
template <class Visit>
void forEachMiniScene(const std::vector<std::unique_ptr<EMiniSceneInfo>>& bottom,
                      const std::vector<std::unique_ptr<EMiniSceneInfo>>& top, Visit visit) {
    for (const auto* list : {&bottom, &top})
        for (const auto& record : *list)
            if (record)
                visit(*record);
}

// Marks a save under way for as long as it lives.
class SaveUnderWay {
public:
    explicit SaveUnderWay(bool& flag) : flag_(flag) { flag_ = true; }
    ~SaveUnderWay() { flag_ = false; }
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;

private:
    bool& flag_;
};

} // namespace

HoSaveGames::HoSaveGames(HoContent& content) : content_(content) {}

HoSaveGames::~HoSaveGames() = default;

void HoSaveGames::startSaveWriter() {
    if (!xmlArchive_)
        xmlArchive_ = std::make_unique<HoXmlArchive>(&content_.saveResolver());
    writer_.start();
}

HoXmlArchive& HoSaveGames::xmlArchiveFor(const std::string& folder, bool readFolder) {
    // An archive bound to another profile's folder would write into it.
    if (!xmlArchive_ || xmlArchive_->folder() != folder) {
        xmlArchive_ = std::make_unique<HoXmlArchive>(&content_.saveResolver());
        if (readFolder)
            xmlArchive_->load(folder, true);
    }
    return *xmlArchive_;
}

bool HoSaveGames::saveRefused() const {
    return blocksHold() || refusedOtherwise();
}

bool HoSaveGames::blocksHold() const {
    const HoContent& set = content_;
    if (set.tickState().waiting() || set.tickState().busy() || set.tickState().closing())
        return true;
    if (set.flights().anyUnfinished() || sceneBusy(set.scenes().mainScene()))
        return true;
    bool miniSceneBusy = false;
    forEachMiniScene(set.miniScenes().bottom(), set.miniScenes().top(), [&miniSceneBusy](const EMiniSceneInfo& record) {
        miniSceneBusy = miniSceneBusy || record.state != EMiniSceneInfo::kSteady || sceneBusy(record.scene);
    });
    return miniSceneBusy;
}

bool HoSaveGames::refusedOtherwise() const {
    const HoContent& set = content_;
    if (set.transitionState != kTransitionNone || !set.scenes().mainScene() || !set.scenes().mainScene()->isGameplay)
        return true;
    if (set.scenes().activeScene() && !set.scenes().activeScene()->isGameplay)
        return true;
    return isNonZero(set.cells().saveDisabled());
}

void HoSaveGames::finishActionsBeforeSave(HoScene* deciding) {
    // One finish over every scene: what is pending runs, with everything it schedules, so a
    // block one scene's run leaves in another is finished too; what is due beyond the horizon
    // stays pending, so the passes end.
    HoScriptFinish finish;
    for (int finished = 1; finished > 0;) {
        finished = 0;
        if (deciding && !deciding->isCutscene)
            finished += deciding->finishPendingActions();
        // The close-ups open when the pass began, each once, bottom list first, over a copy of
        // their scenes (a scene object lives as long as the set; not HoMiniScenes::Walk, since a
        // save may be asked inside one): a block run here may open, close or raise close-ups.
        // One opened meanwhile is reached by the next pass; one whose record went is passed by.
        std::vector<HoScene*> openScenes;
        for (const auto* list : {&content_.miniScenes().bottom(), &content_.miniScenes().top()})
            for (const auto& record : *list)
                if (record && record->scene)
                    openScenes.push_back(record->scene);
        for (HoScene* scene : openScenes)
            if (content_.miniScenes().find(scene))
                finished += scene->finishPendingActions();
        for (HoScene* layer : {content_.scenes().layers().hud, content_.scenes().layers().overHud})
            if (layer)
                finished += layer->finishPendingActions();
    }
}

bool HoSaveGames::saveProfile(bool forced) {
    // The finish and the leave events below run script, which may ask for a save again: the
    // save under way is the one made, and one asked meanwhile is made after it only when the
    // one under way is refused (a forced one is never refused).
    if (saving_) {
        // Told once for the save under way: a clock its finish runs ahead asks at every round.
        if (askedDuringSave_ == Asked::None)
            KLog::print("Profiles: a save was asked while one is being made; the one under way is kept");
        askedDuringSave_ = askedDuringSave_ == Asked::Forced || forced ? Asked::Forced : Asked::Unforced;
        return false;
    }
    askedDuringSave_ = Asked::None;
    Outcome outcome = makeSave(forced);
    const Asked asked = askedDuringSave_;
    askedDuringSave_ = Asked::None;
    if (outcome == Outcome::Refused && asked == Asked::Forced) {
        KLog::print("Profiles: the save under way was refused; the one asked meanwhile is made");
        outcome = makeSave(true);
    }
    lastRefused_ = outcome == Outcome::Refused;
    return outcome == Outcome::Made;
}

HoSaveGames::Outcome HoSaveGames::makeSave(bool forced) {
    const SaveUnderWay underWay(saving_);
    HoContent& set = content_;
    const int slot = set.profiles().profileSlot();
    if (slot < 1)
        return Outcome::NotMade;
    HoScene* deciding = set.scenes().activeScene() && set.scenes().activeScene()->isGameplay ? set.scenes().activeScene() : set.scenes().mainScene();
    if ((deciding && holds(cell(deciding, "#singleplay"), 1)) ||
        (set.contentType() && set.contentType()->kind == EContentType::kMain))
        return Outcome::NotMade;
    set.putBackCarriedElement();
    if (ESceneElement* pressed = set.input().record().takeDrag())
        pressed->fireEndMove();
    // Both forms finish what waits, so a sequence in flight is in the save whichever form
    // writes it.
    finishActionsBeforeSave(deciding);
    set.miniScenes().endClosesForSave();
    if (set.transitionState == kTransitionFadeOut && deciding) {
        deciding->onLeaving();
        deciding->onLeave();
        set.forEachLiveScript([](HoScriptContext& context) { context.tickSignals(); });
        set.forEachLiveScript([](HoScriptContext& context) { context.run(); });
    }
    set.flights().landFlightsIntoBar();
    if (!forced && saveRefused())
        return Outcome::Refused;
    set.cells().clearPaused();
    const HoProfileFiles files = set.profiles().profileFiles();
    const std::string stem = files.saveStem(set.profiles().profileName(slot), set.name);
    if (stem.empty())
        return Outcome::NotMade;
    ++profileSaveCount_;
    if (!(set.options().xmlSaves ? saveGameXml(stem) : saveGameBinary(stem + ".sav", stem)))
        return Outcome::NotMade;
    set.profiles().saveProfiles();
    return Outcome::Made;
}

bool HoSaveGames::saveGameXml(const std::string& folder) {
    HoXmlArchive& archive = xmlArchiveFor(folder, true);
    archive.beginSave(folder);
    content_.contentState().serializeContent(archive);
    archive.save();
    return true;
}

bool HoSaveGames::saveGameBinary(const std::string& path, const std::string& stem) {
    HoBinaryArchive archive(&content_.saveResolver());
    if (!archive.beginWrite())
        return false;
    // A save with a failed record is never written: the previous one stays as it is.
    if (!content_.contentState().serializeContentBinary(archive)) {
        KLog::print("Profiles: the save '%s' could not be written", path.c_str());
        return true;
    }
    if (!KFiles::exists(path)) {
        archive.openWrite(path);
        archive.close();
        return true;
    }
    const std::string temp = stem + ".temp";
    if (archive.openWrite(temp) && archive.close())
        HoProfileFiles::replaceWithBackup(temp, path, stem + ".bak", saveStepHook_);
    else
        KFiles::removeFile(temp);
    return true;
}

bool HoSaveGames::loadProfileFile(const std::string& path) {
    HoContent& set = content_;
    const HoProfileFiles files = set.profiles().profileFiles();
    const EValue* profile = set.profiles().profileName(set.profiles().profileSlot());
    const std::string stem = files.saveStem(profile, set.name);
    // Only the profile's own save is ever deleted or restored (never a quick save).
    const bool ownSave = !stem.empty() && path == files.savePath(profile, set.name);
    const std::string backup = stem + ".bak";
    std::string bytes;
    bool loaded = false;
    bool fromBackup = false; // what is read at the save's place is its backup
    std::string problem;     // what is wrong with an XML save's global document
    if (set.options().xmlSaves) {
        const HoProfileFiles::Read read = HoProfileFiles::readFile(path + "/global.sav", bytes);
        if (read == HoProfileFiles::Read::OpenError) {
            KLog::print("Profiles: cannot open the save '%s'", path.c_str());
            return false;
        }
        // The global document is read once, here, so a damaged one is told once.
        HoXmlArchive& archive = xmlArchiveFor(path, false);
        // No global document yet is a new game; one that is there but unreadable is a damaged
        // save, not an empty game reported as loaded.
        const bool readable = archive.load(path, false, &problem) || read == HoProfileFiles::Read::Missing;
        loaded = readable && set.contentState().serializeContent(archive);
    } else {
        HoProfileFiles::Read read = HoProfileFiles::readFile(path, bytes);
        if (read == HoProfileFiles::Read::Missing && ownSave && KFiles::exists(backup) &&
            KFiles::renameFile(backup, path)) {
            read = HoProfileFiles::readFile(path, bytes);
            fromBackup = true;
        }
        if (read == HoProfileFiles::Read::Missing)
            return true; // a new game
        if (read == HoProfileFiles::Read::OpenError) {
            KLog::print("Profiles: cannot open the save '%s'", path.c_str());
            return false;
        }
        HoBinaryArchive archive(&set.saveResolver());
        loaded = archive.openReadBytes(std::move(bytes)) && archive.version() >= kFirstSaveVersion &&
                 set.contentState().serializeContentBinary(archive);
        archive.close();
    }
    if (loaded) {
        set.reloadProfiles();
        HoGame* app = set.engine()->game;
        HoScene* game = set.scenes().gameScene();
        if (game) {
            const bool hd = app && app->maxTextureSize > 4095;
            game->scriptContext()->findOrCreateVariable("##hd_support")->value->setNumber(hd ? 1 : 0);
            const bool wide = app && app->settings.WideScreen;
            game->scriptContext()->findOrCreateVariable("##widescreen")->value->setNumber(wide ? 1 : 0);
        }
        return true;
    }
    if (!ownSave) {
        KLog::print("Profiles: the save '%s' could not be read", path.c_str());
        return false;
    }
    // A save naming a scene the game no longer lists is sound: the game changed. It and its
    // backup are kept aside, never deleted or written over, and the player starts afresh.
    if (!set.contentState().unlistedScene().empty()) {
        KLog::print("Profiles: the save '%s' could not be read", path.c_str());
        keepSaveAside(path, stem, set.contentState().unlistedScene());
        return false;
    }
    // What stands at a binary save's place after a rebuild is its backup; an XML save has none.
    if (!set.options().xmlSaves)
        fromBackup = fromBackup || set.engine()->rebuildingForSave(path);
    keepDamagedAside(path, stem, fromBackup, problem.empty() ? std::string() : " (global.sav " + problem + ")");
    return false;
}

void HoSaveGames::keepDamagedAside(const std::string& path, const std::string& stem, bool fromBackup,
                                   const std::string& why) {
    // A damaged save may still be mended by hand: it is kept aside, never deleted, and a new game
    // saves afresh beside it. An XML save is its folder, kept whole.
    const std::string backup = stem + ".bak";
    const bool folder = content_.options().xmlSaves;
    const char* extension = folder ? "" : fromBackup ? ".bak" : ".sav";
    const std::string kept = asideName(stem, ".damaged", {extension});
    const bool keptAside =
        !kept.empty() && (folder ? KFiles::renameFolder(path, kept) : KFiles::renameFile(path, kept + extension));
    const std::string keptText = keptAside ? "it is kept as '" + kept + extension + "'" : std::string("it stays as it is");
    if (fromBackup) {
        KLog::print("Profiles: the backup '%s' could not be read either; %s and the game starts afresh", backup.c_str(),
                    keptText.c_str());
        return;
    }
    if (keptAside && KFiles::exists(backup) && KFiles::renameFile(backup, path)) {
        KLog::print("Profiles: the save '%s' could not be read; %s and its backup '%s' is read in its place",
                    path.c_str(), keptText.c_str(), backup.c_str());
        return;
    }
    KLog::print("Profiles: the save '%s' could not be read%s; %s and the game starts afresh", path.c_str(), why.c_str(),
                keptText.c_str());
}

std::string HoSaveGames::asideName(const std::string& stem, const std::string& tag,
                                   std::initializer_list<const char*> extensions) {
    for (int number = 1; number < 1000; ++number) {
        const std::string candidate = stem + tag + (number == 1 ? std::string() : std::to_string(number));
        bool free = true;
        for (const char* extension : extensions)
            free = free && !KFiles::exists(candidate + extension);
        if (free)
            return candidate;
    }
    return {};
}

void HoSaveGames::keepSaveAside(const std::string& path, const std::string& stem, const std::string& scene) {
    const std::string kept = asideName(stem, ".unlisted", {".sav", ".bak"});
    if (kept.empty() || !KFiles::renameFile(path, kept + ".sav")) {
        KLog::print("Profiles: the save '%s' names the scene %s, which this set does not list; it stays as it is",
                    path.c_str(), scene.c_str());
        return;
    }
    if (KFiles::exists(stem + ".bak"))
        KFiles::renameFile(stem + ".bak", kept + ".bak");
    KLog::print("Profiles: the save '%s' names the scene %s, which this set does not list; it is kept as '%s.sav' "
                "and the game starts afresh",
                path.c_str(), scene.c_str(), kept.c_str());
}

void HoSaveGames::autosave() {
    // A generated content's scenes are not a game of their own: only the list is kept.
    if (content_.engine()->findGeneratedContent(content_.name) || !saveProfile(true))
        content_.profiles().saveProfiles();
}

void HoSaveGames::saveChangedScenesLater() {
    for (const std::unique_ptr<HoScene>& scene : content_.scenes())
        if (scene->changed && std::find(scenesToSave_.begin(), scenesToSave_.end(), scene.get()) == scenesToSave_.end())
            scenesToSave_.push_back(scene.get());
    deferredSaveRequested_ = true;
}

bool HoSaveGames::takeSavedScene(HoScene* scene) {
    return std::erase(scenesToSave_, scene) > 0;
}

bool HoSaveGames::quietSinceLastFinish() {
    const uint64_t finishes = HoScriptFinish::finishesEnded();
    quietTicks_ = finishes == finishesSeen_ && !saveRefused() ? quietTicks_ + 1 : 0;
    finishesSeen_ = finishes;
    // Two: the tick's quiet flags are those its previous tick counted.
    return quietTicks_ >= 2;
}

void HoSaveGames::runDeferredSave() {
    if (!deferredSaveRequested_)
        hold_.end();
    else
        hold_.tick(!refusedOtherwise() && blocksHold());
    if (deferredSaveRequested_ && retrying_ && !quietSinceLastFinish())
        return;
    // Saving shrinks the list: walk a copy. The count is the set's own and compared with ">=",
    // so a list that shrank below it still saves.
    const std::vector<HoScene*> listed = scenesToSave_;
    for (HoScene* scene : listed) {
        if (!deferredSaveRequested_)
            return;
        if (!scene->changed || saveRefused())
            continue;
        if (++deferredSaveTicks_ < listed.size())
            continue;
        deferredSaveTicks_ = 0;
        deferredSaveRequested_ = false;
        if (saveProfile(false)) {
            retrying_ = false;
            continue;
        }
        // A refused save stays asked: it waits for the game to be quiet after this finish.
        deferredSaveRequested_ = lastRefused_;
        retrying_ = lastRefused_;
        quietTicks_ = 0;
        finishesSeen_ = HoScriptFinish::finishesEnded();
        content_.profiles().saveProfiles();
        return;
    }
}
