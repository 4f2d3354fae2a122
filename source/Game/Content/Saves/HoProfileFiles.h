#pragma once

#include <functional>
#include <string>
#include <string_view>

class EValue;

// Whether two UTF-8 texts are equal when ASCII and Latin-1 letters ignore their case.
bool sameProfileName(const char* a, const char* b);

// Where the player's profile list and save games lie. The root E is the state folder, or its
// "CE" folder for the collector's edition; the list is E/profiles.sav (E/profiles, a folder,
// in the XML form) and the save game of profile p in content set c is E/profile_p_c.sav
// (written through .temp, the previous one kept as .bak), or the folder E/profile_p_c.
//
// Profile names are typed by the player and content names come from data: a name becomes part
// of a path only when KSystem::isSafeFileName takes it. A refused name, a profile slot whose
// name is not a text and a missing root form no path (empty), so nothing is read or written.
class HoProfileFiles {
public:
    HoProfileFiles(std::string root, bool xml) : root_(std::move(root)), xml_(xml) {}
    // The running game's root: empty when there is no state folder.
    static std::string gameRoot(bool collectorsEdition);

    const std::string& root() const { return root_; }
    bool xml() const { return xml_; }

    std::string listPath() const;
    std::string listTempPath() const;
    // E/quicksave.sav, only ever read; empty without a root.
    std::string quicksavePath() const;
    // E/profile_p_c without an ending (E/profile_p when content is null); empty when refused.
    std::string saveStem(const EValue* profileName, const char* content) const;
    // The save game in this form: the stem plus ".sav", or the stem alone (XML folder).
    std::string savePath(const EValue* profileName, const char* content) const;
    // Whether a load of that save game in this form would find one: the binary file or the
    // backup a load puts back in its place, or the XML folder's global document. Without
    // either the load starts a new game.
    bool hasSave(const EValue* profileName, const char* content) const;
    // Removes that save game in this form: the binary file with its backup and any temporary
    // file, or the XML folder whole. A save kept aside (".damaged", ".unlisted") stays. What any
    // content set's writer still holds of it (the running set's, one kept by push_content) is
    // written first, so nothing comes back after the deletion or fails to write into it.
    void removeSave(const EValue* profileName, const char* content) const;

    // The text a profile-name cell holds; null when it holds none.
    static const char* nameText(const EValue* profileName);
    // Whether profile a's save game of set aSet and profile b's of set bSet are one file
    // ("Ada" in "x_story" and "Ada_x" in "story"); names that differ only in case are two files.
    static bool sameSaveFile(const char* a, const char* aSet, const char* b, const char* bSet);

    enum class Read { Missing, OpenError, Done };
    // Reads a whole file: Missing when nothing is there, OpenError when something is there
    // that cannot be read (a folder, no permission).
    static Read readFile(const std::string& path, std::string& bytes);

    // Steps of replacing a save game, for the test hook.
    enum Step { kTempWritten = 1, kBackupKept = 2, kReplaced = 3 };
    using StepHook = std::function<bool(int step)>;
    // Puts the complete new file temp in the place of path: the old file is first copied to
    // backup, then temp is renamed over path, so path never goes missing and a crash between
    // the steps leaves the old or the new save (and the backup). A hook that answers false
    // after a step stops there, as a crash would. False when the rename failed.
    static bool replaceWithBackup(const std::string& temp, const std::string& path, const std::string& backup,
                                  const StepHook& hook);

private:
    // The root followed by tail ("/name"); empty without a root.
    std::string inRoot(std::string_view tail) const;

    std::string root_;
    bool xml_ = false;
};
