// The profile list of a content set: its slots, the list on disk, selecting and deleting profiles.
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoSceneValues.h"
#include "Game/Content/Saves/HoProfileList.h"
#include "Platform/Files/KFiles.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstdio>
#include <utility>

namespace {

constexpr int kProfiles = HoProfileList::kProfiles;

// Slots count from 1. An index of 0 stands for no current profile and fails this test.
bool isProfileSlot(int slot) { return slot >= 1 && slot <= kProfiles; }

// A slot is in use only if its name is a non-empty text; there is no separate flag for it.
bool isNamed(const EValue* profileName) {
    const char* name = HoProfileFiles::nameText(profileName);
    return name && *name;
}

} // namespace

// Built anew on each call from the edition and the save form. Without an engine or a game the
// ordinary edition's root is used.
HoProfileFiles HoContent::profileFiles() const {
    const bool collectors = engine && engine->game && engine->game->collectorsEdition;
    return HoProfileFiles(HoProfileFiles::gameRoot(collectors), xmlSaves);
}

// Null for a slot out of range, which includes 0, so callers may pass the current slot unchecked.
const EValue* HoContent::profileName(int slot) const {
    return isProfileSlot(slot) ? profileVariables[slot].profileName : nullptr;
}

// The list object is a short-lived view of this set's slots and index cell; the data stays in the
// set.
bool HoContent::serializeProfileListBinary(HoBinaryArchive& archive) {
    return HoProfileList(profileVariables, scriptState_.profileIndexCell).serializeBinary(archive);
}

bool HoContent::serializeProfileListXml(HoXmlArchive& archive) {
    return HoProfileList(profileVariables, scriptState_.profileIndexCell).serializeXml(archive);
}

// Ties each slot's name to a variable of the game scene, "##profile_name_01" for slot 1, and then
// reads the list. The tie comes first because the list works on these slots.
void HoContent::loadProfiles() {
    if (gameScene) {
        for (int slot = 1; slot <= kProfiles; ++slot) {
            char variableName[32];
            std::snprintf(variableName, sizeof variableName, "##profile_name_%.2d", slot);
            HoScriptVariable* variable = gameScene->scriptContext()->findOrCreateVariable(variableName);
            variable->saved = 0;
            profileVariables[slot].profileName = variable->value;
        }
    }
    readProfileList();
}

// Reads the list again into the names bound by loadProfiles, without binding them anew.
void HoContent::reloadProfiles() {
    ++profileReloadCount;
    readProfileList();
}

void HoContent::readProfileList() {
    const HoProfileFiles files = profileFiles();
    const std::string path = files.listPath();
    if (path.empty())
        return;
    HoProfileList list(profileVariables, scriptState_.profileIndexCell);
    HoProfileList::Outcome outcome = HoProfileList::Outcome::Read;
    if (files.xml()) {
        HoXmlArchive archive(&saveResolver);
        outcome = list.readXml(archive, path);
    } else {
        outcome = list.readBinary(path, &saveResolver);
    }
    if (outcome == HoProfileList::Outcome::Unreadable) {
        // Permissions or a disk error are not damage: nothing is deleted.
        KLog::print("Profiles: cannot open the profile list '%s'; no profiles this time", path.c_str());
        return;
    }
    if (outcome == HoProfileList::Outcome::Corrupt) {
        KLog::print("Profiles: the profile list '%s' is damaged; the profiles are deleted", path.c_str());
        resetCorruptedProfiles();
        return;
    }
    // A list written while the current slot was empty would leave the others out of reach.
    keepCurrentProfileNamed();
}

// Keeps the current slot on a named profile. If slot 2 is current but unnamed and slot 3 is the
// first with a name, 3 is selected; if none has a name, the index becomes 0 and the scenes'
// references are unbound. Nothing is written to disk, so callers that change the list save it
// afterwards.
void HoContent::keepCurrentProfileNamed() {
    if (isNamed(profileName(profileSlot())))
        return;
    int first = 1;
    while (first <= kProfiles && !isNamed(profileName(first)))
        ++first;
    if (first <= kProfiles) {
        selectProfile(first);
        return;
    }
    if (scriptState_.profileIndexCell && profileSlot() != 0) {
        scriptState_.profileIndexCell->setNumber(0);
        bindProfileVariables(0);
    }
}

// Clears the slots in memory, then deletes the files in the root whose names begin with
// "profile_", and only then tells the scripts, which therefore find no profiles left.
void HoContent::resetCorruptedProfiles() {
    for (int slot = 1; slot <= kProfiles; ++slot)
        profileVariables[slot].reset();
    if (scriptState_.profileIndexCell)
        scriptState_.profileIndexCell->setNumber(0);
    const HoProfileFiles files = profileFiles();
    // Paths are collected first and deleted after the walk, so the folder does not change while it
    // is being listed.
    std::vector<std::string> doomed;
    KFiles::listFolder(files.root(), [&doomed](const std::string& entry, bool isFolder, const std::string& folder) {
        if (!isFolder && entry.rfind("profile_", 0) == 0)
            doomed.push_back(folder + "/" + entry);
    });
    for (const std::string& path : doomed)
        KFiles::removeFile(path);
    if (gameScene)
        gameScene->scriptContext()->findOrCreateFunction("on_corrupted_profiles_list")->call(false, nullptr);
    // The XML list is a folder, which stays.
    if (!files.xml())
        KFiles::removeFile(files.listPath());
}

void HoContent::saveProfiles() {
    const HoProfileFiles files = profileFiles();
    const std::string path = files.listPath();
    if (path.empty())
        return;
    HoProfileList list(profileVariables, scriptState_.profileIndexCell);
    if (!files.xml()) {
        list.writeBinary(path, files.listTempPath(), &saveResolver);
        return;
    }
    // Written here, as the binary list is: the next content set reads it while it loads, and
    // this set's writer thread may not have run by then.
    HoXmlArchive archive(&saveResolver);
    archive.beginSave(path);
    list.serializeXml(archive);
    archive.saveGlobalNow();
}

// Creates the variable on first use; a slot out of range gives null.
HoScriptVariable* HoContent::profileVariable(int index, const char* variableName) {
    return isProfileSlot(index) ? profileVariables[index].findOrCreate(variableName) : nullptr;
}

// Points every profile reference in every scene at the store of the given slot. It has to run
// whenever the current slot or the stores change, or scripts would go on using another profile's
// variables. Slot 0 sets the references to null.
void HoContent::bindProfileVariables(int slot) {
    for (const std::unique_ptr<HoScene>& scene : scenes_)
        for (const HoScene::ProfileReference& reference : scene->profileReferences())
            reference.parameter->set(vtVariable, profileVariable(slot, reference.name));
}

// Changes the index and the bindings together, as one without the other would mix two profiles. An
// invalid slot changes nothing, and the list is not saved here.
void HoContent::selectProfile(int slot) {
    if (!isProfileSlot(slot))
        return;
    if (scriptState_.profileIndexCell)
        scriptState_.profileIndexCell->setNumber(static_cast<float>(slot));
    bindProfileVariables(slot);
}

// Deletes the profile's saves in all contents, not just this one. The files go before the slot is
// reset, because their names are built from the profile name that the reset clears.
bool HoContent::deleteProfile(int slot) {
    if (!isProfileSlot(slot))
        return false;
    const HoProfileFiles files = profileFiles();
    for (const EContentInfo* content : engine->contents) {
        const std::string stem = content ? files.saveStem(profileName(slot), content->name) : std::string();
        if (stem.empty())
            continue;
        if (files.xml()) {
            if (!KFiles::exists(stem))
                continue;
            // The folder is emptied before it is removed; its files are listed first and deleted
            // after the walk.
            std::vector<std::string> inside;
            KFiles::listFolder(stem, [&inside](const std::string& entry, bool isFolder, const std::string& folder) {
                if (!isFolder)
                    inside.push_back(folder + "/" + entry);
            });
            for (const std::string& path : inside)
                KFiles::removeFile(path);
            KFiles::removeFolder(stem);
            continue;
        }
        for (const char* ending : {".sav", ".bak"})
            if (KFiles::exists(stem + ending))
                KFiles::removeFile(stem + ending);
    }
    profileVariables[slot].reset();
    // The deleted profile may have been the current one, so another is chosen before the list is
    // written.
    keepCurrentProfileNamed();
    saveProfiles();
    return true;
}

// Deletes a profile and closes the gap. With A, B, C and D in slots 1 to 4 and C current, deleting
// slot 2 leaves A, C and D in 1 to 3, and the current slot goes from 3 to 2, still C. The current
// slot is noted first, since deleteProfile may change it.
bool HoContent::deleteProfileAndShift(int slot) {
    const int current = profileSlot();
    if (!deleteProfile(slot))
        return false;
    // Save files are named by profile name, so they stay valid in their new slot.
    for (int k = slot; k < kProfiles; ++k) {
        HoProfileVariables& here = profileVariables[k];
        HoProfileVariables& later = profileVariables[k + 1];
        const char* name = HoProfileFiles::nameText(later.profileName);
        if (name)
            here.profileName->setText(name);
        else
            here.profileName->setNone();
        // Names are copied but stores are swapped, so the emptied store moves up one slot per step
        // and ends in the last. That slot still has its old name, which the reset after the loop
        // clears.
        here.swapVariables(later);
    }
    profileVariables[kProfiles].reset();
    // A later current profile follows its store down; the variables moved with the stores.
    if (current > slot)
        selectProfile(current - 1);
    else
        bindProfileVariables(profileSlot());
    keepCurrentProfileNamed();
    saveProfiles();
    return true;
}

// Only marks the signal as pending; no script runs inside this call. Without an active scene the
// signal is dropped.
void HoContent::raiseActiveSignal(const char* signalName) {
    if (activeScene_)
        activeScene_->scriptContext()->findOrCreateSignal(signalName)->pending = 1;
}
