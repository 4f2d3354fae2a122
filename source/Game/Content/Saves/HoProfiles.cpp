/*
 * Keeps the profile slots, the current index and the list on disk in step for one content set.
 * Loading first points each store at its name cell in the game scene, then reads the list through
 * those cells, and finally makes sure the current slot has a name. Scripts reach profile variables
 * through references that hold pointers into one slot's store, so a change of slot, or of the
 * variables a slot lists, has to be followed by bindProfileVariables. Deleting works in a fixed
 * order: save files, store, index and references, then the list is written.
 */
#include "Game/Content/Saves/HoProfiles.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContentRecords.h"
#include "Game/Content/Saves/HoContentSaveResolver.h"
#include "Game/Content/Saves/HoProfileList.h"
#include "Game/Content/Scenes/HoContentScenes.h"
#include "Platform/Files/KFiles.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptState.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int kProfiles = HoProfileList::kProfiles;

bool isProfileSlot(int slot) { return slot >= 1 && slot <= kProfiles; }

bool isNamed(const EValue* profileName) {
    const char* name = HoProfileFiles::nameText(profileName);
    return name && *name;
}

} // namespace

HoProfileFiles HoProfiles::profileFiles() const {
    const bool collectors = engine_.game && engine_.game->collectorsEdition;
    return HoProfileFiles(HoProfileFiles::gameRoot(collectors), options_.xmlSaves);
}

EValue* HoProfiles::indexCell() const {
    return scriptState_.profileIndexCell;
}

// The index is a number that scripts can set, so it is rounded and checked before it is used to
// pick a slot: 2.8 gives 3, while 11 or -1 gives 0, which stands for no profile.
int HoProfiles::profileSlot() const {
    const EValue* cell = indexCell();
    if (!cell || cell->kind() != vtNumber)
        return 0;
    int slot = roundToInt(cell->number());
    return slot >= 0 && slot < kSlots ? slot : 0;
}

const EValue* HoProfiles::profileName(int slot) const {
    return isProfileSlot(slot) ? variables_[slot].profileName : nullptr;
}

void HoProfiles::loadProfiles() {
    // This comes before the list is read, because reading writes the names through profileName.
    // Without a game scene the names stay in the stores' own cells.
    if (HoScene* gameScene = scenes_.gameScene()) {
        for (int slot = 1; slot <= kProfiles; ++slot) {
            char variableName[32];
            std::snprintf(variableName, sizeof variableName, "##profile_name_%.2d", slot);
            HoScriptVariable* variable = gameScene->scriptContext()->findOrCreateVariable(variableName);
            variable->saved = 0;
            variables_[slot].profileName = variable->value;
        }
    }
    readProfileList();
}

void HoProfiles::readProfileList() {
    const HoProfileFiles files = profileFiles();
    const std::string path = files.listPath();
    if (path.empty())
        return;
    HoProfileList list(variables_, indexCell());
    HoProfileList::Outcome outcome = HoProfileList::Outcome::Read;
    if (files.xml()) {
        HoXmlArchive archive(&saveResolver_);
        outcome = list.readXml(archive, path);
    } else {
        outcome = list.readBinary(path, &saveResolver_);
    }
    if (outcome == HoProfileList::Outcome::Unreadable) {
        // Permissions or a disk error are not damage: nothing is deleted.
        KLog::print("Profiles: cannot open the profile list '%s'; no profiles this time", path.c_str());
        return;
    }
    // The failure may come after some slots were already filled, so the whole list is emptied
    // rather than kept in part.
    if (outcome == HoProfileList::Outcome::Corrupt) {
        KLog::print("Profiles: the profile list '%s' is damaged; the profiles are deleted", path.c_str());
        resetCorruptedProfiles();
        return;
    }
    // A list written while the current slot was empty would leave the others out of reach.
    keepCurrentProfileNamed();
}

// With the index at 3, slot 3 empty and slots 2 and 5 named, slot 2 is selected. When no slot is
// named, the index becomes 0 and the references are unbound; an index already at 0 is left alone.
void HoProfiles::keepCurrentProfileNamed() {
    if (isNamed(profileName(profileSlot())))
        return;
    int first = 1;
    while (first <= kProfiles && !isNamed(profileName(first)))
        ++first;
    if (first <= kProfiles) {
        selectProfile(first);
        return;
    }
    if (indexCell() && profileSlot() != 0) {
        indexCell()->setNumber(0);
        bindProfileVariables(0);
    }
}

void HoProfiles::resetCorruptedProfiles() {
    for (int slot = 1; slot <= kProfiles; ++slot)
        variables_[slot].reset();
    if (indexCell())
        indexCell()->setNumber(0);
    const HoProfileFiles files = profileFiles();
    std::vector<std::string> doomed;
    // The paths are gathered first and removed after the walk, so the folder does not change while
    // it is being listed. The rfind call with position 0 tests for the prefix alone.
    KFiles::listFolder(files.root(), [&doomed](const std::string& entry, bool isFolder, const std::string& folder) {
        if (!isFolder && entry.rfind("profile_", 0) == 0)
            doomed.push_back(folder + "/" + entry);
    });
    for (const std::string& path : doomed)
        KFiles::removeFile(path);
    // The slots and the index are already empty when this script function runs, so it sees the
    // state the game goes on with.
    if (HoScene* gameScene = scenes_.gameScene())
        gameScene->scriptContext()->findOrCreateFunction("on_corrupted_profiles_list")->call(false, nullptr);
    // The XML list is a folder, which stays.
    if (!files.xml())
        KFiles::removeFile(files.listPath());
}

void HoProfiles::saveProfiles() {
    const HoProfileFiles files = profileFiles();
    const std::string path = files.listPath();
    if (path.empty())
        return;
    if (!files.xml()) {
        HoProfileList(variables_, indexCell()).writeBinary(path, files.listTempPath(), &saveResolver_);
        return;
    }
    // Written by the set's writer thread: the next set that reads the list waits for it.
    HoXmlArchive archive(&saveResolver_);
    archive.beginSave(path);
    HoProfileList(variables_, indexCell()).serializeXml(archive);
    archive.save();
}

HoScriptVariable* HoProfiles::profileVariable(int slot, const char* variableName) {
    return isProfileSlot(slot) ? variables_[slot].findOrCreate(variableName) : nullptr;
}

// References hold the variable itself, not a slot number, so they keep pointing into the old store
// until this runs. A slot outside 1 to 10 gives null, which unbinds them; a valid one makes the
// variables its store lacks.
void HoProfiles::bindProfileVariables(int slot) {
    for (const std::unique_ptr<HoScene>& scene : scenes_)
        for (const HoScene::ProfileReference& reference : scene->profileReferences())
            reference.parameter->set(vtVariable, profileVariable(slot, reference.name));
}

void HoProfiles::selectProfile(int slot) {
    if (!isProfileSlot(slot))
        return;
    if (indexCell())
        indexCell()->setNumber(static_cast<float>(slot));
    bindProfileVariables(slot);
}

bool HoProfiles::listedSet(const char* set) const {
    return set && engine_.contents.find(HoEngine::intern(set));
}

// Each other named slot is tried against each listed set, since two different names can meet in
// one file only through different sets. An except of 0 matches no slot, so all ten are compared.
const char* HoProfiles::profileSharingSave(const char* name, const char* set, int except) const {
    for (int slot = 1; slot <= kProfiles; ++slot) {
        const char* other = HoProfileFiles::nameText(profileName(slot));
        if (slot == except || !other || !*other)
            continue;
        // The same name in the same set is that name's own file, not one another profile meets.
        for (const EContentInfo* content : engine_.contents)
            if (content && HoProfileFiles::sameSaveFile(name, set, other, content->name) &&
                !(std::strcmp(name, other) == 0 && std::strcmp(set, content->name) == 0))
                return other;
    }
    return nullptr;
}

const char* HoProfiles::profileSharingAnySave(const char* name) const {
    for (const EContentInfo* content : engine_.contents)
        if (const char* other = content ? profileSharingSave(name, content->name, 0) : nullptr)
            return other;
    return nullptr;
}

bool HoProfiles::removeProfile(int slot) {
    if (!isProfileSlot(slot))
        return false;
    const HoProfileFiles files = profileFiles();
    const char* name = HoProfileFiles::nameText(profileName(slot));
    // The files go before the store is reset: their names are built from the profile name, which
    // the reset empties.
    for (const EContentInfo* content : engine_.contents) {
        if (!content)
            continue;
        // A list written before such names were refused may hold both: the file stays.
        if (const char* other = profileSharingSave(name, content->name, slot))
            KLog::print("Profiles: the save of %s in %s is also %s's; it stays", name, content->name, other);
        else
            files.removeSave(profileName(slot), content->name);
    }
    variables_[slot].reset();
    return true;
}

bool HoProfiles::deleteProfile(int slot) {
    if (!removeProfile(slot))
        return false;
    keepCurrentProfileNamed();
    saveProfiles();
    return true;
}

bool HoProfiles::deleteProfileAndShift(int slot) {
    // The index is taken before anything moves, as the branches below compare where the current
    // profile stood with the deleted slot.
    const int current = profileSlot();
    if (!removeProfile(slot))
        return false;
    // Save files are named by profile name, so they stay valid in their new slot.
    for (int k = slot; k < kProfiles; ++k) {
        // Deleting slot 3 copies name 4 into slot 3, name 5 into slot 4 and so on up to 10. Names
        // are copied as text because each cell belongs to its slot's "##profile_name_NN" variable,
        // while the variable lists are swapped whole. The emptied list of slot 3 thereby travels
        // up to slot 10.
        HoProfileVariables& here = variables_[k];
        HoProfileVariables& later = variables_[k + 1];
        const char* name = HoProfileFiles::nameText(later.profileName);
        if (name)
            here.profileName->setText(name);
        else
            here.profileName->setNone();
        here.swapVariables(later);
    }
    // Slot 10 still has its old name here, since names were copied and not swapped. Without this
    // reset the last profile would be listed in both 9 and 10.
    variables_[kProfiles].reset();
    // A later current profile follows its store down (the variables moved with the stores); a
    // deleted one gives way to the first profile left, chosen once the names have moved.
    if (current > slot) {
        // With profile 5 current and slot 3 deleted, the same profile now stands in slot 4.
        selectProfile(current - 1);
    } else if (current == slot && indexCell()) {
        // The index must not stay where it was: after deleting current slot 3, the former profile
        // 4 stands there and keepCurrentProfileNamed would accept it. At 0 it searches from slot 1
        // instead.
        indexCell()->setNumber(0);
        bindProfileVariables(0);
    } else {
        bindProfileVariables(profileSlot());
    }
    // This runs before the save so that the index written to disk names a slot that has a profile.
    keepCurrentProfileNamed();
    saveProfiles();
    return true;
}
