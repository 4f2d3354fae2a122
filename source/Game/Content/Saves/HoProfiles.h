#pragma once

#include "Game/Content/Saves/HoProfileFiles.h"
#include "Game/Content/Saves/HoProfileVariables.h"

class EValue;
class HoContentSaveResolver;
class HoContentScenes;
class HoEngine;
class HoScriptVariable;
struct HoContentOptions;
struct HoScriptState;

// The player profiles of a content set: the slots' names and variable stores, the profile list
// on disk, and choosing and deleting profiles. "##profile_index" of the game scene names the
// current slot. It reads the engine's content list, the set's scenes, options and profile index
// cell, and reads and writes through the set's save resolver; the set owns all of them and the
// part, and outlives it. Main thread only once the set is in.
class HoProfiles {
public:
    // Slot 0 lies outside the list; profiles are 1 to 10.
    static constexpr int kSlots = 11;

    HoProfiles(HoEngine& engine, const HoContentScenes& scenes, const HoScriptState& scriptState,
               const HoContentOptions& options, HoContentSaveResolver& saveResolver)
        : engine_(engine), scenes_(scenes), scriptState_(scriptState), options_(options), saveResolver_(saveResolver) {}

    // The slot "##profile_index" names: rounded, 0 when it holds no number or is outside 0..10.
    int profileSlot() const;
    // The cell of slot's profile name; null outside 1..10.
    const EValue* profileName(int slot) const;
    // The player's files of the set's save form.
    HoProfileFiles profileFiles() const;
    // A variable of slot's store, made when missing; null outside 1..10.
    HoScriptVariable* profileVariable(int slot, const char* name);

    // Binds slot n's name to "##profile_name_NN" (not saved with the game) and reads the list.
    // A list file that opens but cannot be read is corrupted: slots 1..10 and "##profile_index"
    // are emptied, every "profile_*" file directly in the root goes and the game scene's
    // "on_corrupted_profiles_list" runs. One that cannot be opened leaves everything (logged).
    void loadProfiles();
    // Reads the list file (or folder) into the slots.
    void readProfileList();
    // Writes the list at once, in either form: the next set reads it while it loads.
    void saveProfiles();
    // Makes slot (1..10) current and points every scene's profile-variable references at it.
    void selectProfile(int slot);
    // Points every registered scene's profile-variable references at the slot's store (none
    // outside 1..10).
    void bindProfileVariables(int slot);
    // Whether data/content.cfg lists the set: only a listed set has save games of its own.
    bool listedSet(const char* set) const;
    // Save names are profile_<name>_<set>, so "Ada" in "x_story" and "Ada_x" in "story" would
    // share a file ("ada" in "x_story" and "Ada_X" in "story" would not: file names keep their
    // case). The other named profile (any slot but except) one of whose listed sets'
    // saves is the file of name in set; null when none.
    const char* profileSharingSave(const char* name, const char* set, int except) const;
    // The named profile that a new profile of that name would share a save file with, for some
    // listed set; null when none.
    const char* profileSharingAnySave(const char* name) const;
    // Slot 1..10: its save games in every listed content set go, then its store is emptied and
    // the list written; false for another slot. A deleted current profile gives way to the first
    // profile left (none: 0).
    bool deleteProfile(int slot);
    // deleteProfile, then the later profiles move down a slot and slot 10 is emptied; a later
    // current profile moves with them, and a deleted current one gives way to the first left.
    bool deleteProfileAndShift(int slot);
    // Every slot's store lets go of what a clearing scene loses.
    void reportClearedReferences(HoClearedReferenceReport& report) const {
        for (const HoProfileVariables& store : variables_)
            store.reportClearedReferences(report);
    }

private:
    EValue* indexCell() const;
    // Slot 1..10: its save games in every listed content set go and its store is emptied;
    // false for another slot.
    bool removeProfile(int slot);
    // A current slot without a profile gives way to the first named one, or to none (0).
    void keepCurrentProfileNamed();
    void resetCorruptedProfiles();

    HoEngine& engine_;
    const HoContentScenes& scenes_;
    const HoScriptState& scriptState_;
    const HoContentOptions& options_;
    HoContentSaveResolver& saveResolver_;
    HoProfileVariables variables_[kSlots];
};
