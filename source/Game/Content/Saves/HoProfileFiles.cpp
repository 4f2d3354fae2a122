/*
 * Builds the paths of the profile list and save games and does the file work on them: looking for
 * a save, removing it, reading a file whole and swapping in a new one. Save paths go through
 * saveStem, where names are checked, and an empty path stands for "refused" or "no root" from
 * there on. Saves may still be on their way to disk from a writer, so reading and removing first
 * wait on HoPendingSaves.
 */
#include "Game/Content/Saves/HoProfileFiles.h"

#include "Core/Base/Text/EUtf8.h"
#include "Core/Base/Values/EValue.h"
#include "Core/Saves/HoPendingSaves.h"
#include "Platform/Files/KFiles.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Latin-1 and ASCII capitals to small letters; every other character stays.
char32_t foldProfileCase(char32_t c) {
    // Small letters lie 0x20 above their capitals in both ranges: É, 0xC9, becomes é, 0xE9. The
    // multiplication sign 0xD7 sits among the capitals but is no letter; without the exception it
    // would equal the division sign 0xF7.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    return c;
}

} // namespace

bool sameProfileName(const char* a, const char* b) {
    if (!a || !b)
        return false;
    // decodeUtf8 moves the pointer it is given past one character, which is what advances this
    // loop; both texts therefore go forward together.
    while (*a && *b)
        if (foldProfileCase(decodeUtf8(a)) != foldProfileCase(decodeUtf8(b)))
            return false;
    // Both must end at once: "Ada" against "Adam" leaves the loop with an m remaining, so they
    // differ.
    return !*a && !*b;
}

bool HoProfileFiles::sameSaveFile(const char* a, const char* aSet, const char* b, const char* bSet) {
    if (!a || !aSet || !b || !bSet)
        return false;
    // Exactly, as the file system compares the names: case is kept.
    return std::string(a) + "_" + aSet == std::string(b) + "_" + bSet;
}

std::string HoProfileFiles::gameRoot(bool collectorsEdition) {
    std::string state = KSystem::stateFolder();
    if (state.empty() || !collectorsEdition)
        return state;
    std::error_code ignored;
    // A folder that is already there is no error, and a failed creation is not reported: the path
    // is returned either way.
    fs::create_directories(state + "/CE", ignored);
    return state + "/CE";
}

std::string HoProfileFiles::inRoot(std::string_view tail) const {
    // Made at its size at once: the profile list is saved in play, on a win.
    std::string path;
    // Without this test an empty root would give "/profiles.sav", a path at the top of the file
    // system.
    if (root_.empty())
        return path;
    path.reserve(root_.size() + tail.size());
    path.append(root_).append(tail);
    return path;
}

std::string HoProfileFiles::listPath() const {
    return inRoot(xml_ ? "/profiles" : "/profiles.sav");
}

std::string HoProfileFiles::listTempPath() const {
    return inRoot("/profiles.temp");
}

std::string HoProfileFiles::quicksavePath() const {
    return inRoot("/quicksave.sav");
}

const char* HoProfileFiles::nameText(const EValue* profileName) {
    return profileName && profileName->kind() == vtText ? profileName->text() : nullptr;
}

std::string HoProfileFiles::saveStem(const EValue* profileName, const char* content) const {
    const char* name = nameText(profileName);
    if (root_.empty() || !name)
        return {};
    // Put together before the check so that the log can show the whole refused name. A null
    // content adds neither the underscore nor a check of its own.
    std::string file = std::string("profile_") + name + (content ? std::string("_") + content : std::string());
    if (!KSystem::isSafeFileName(name) || (content && !KSystem::isSafeFileName(content))) {
        KLog::print("Profiles: refused file name \"%s\"", file.c_str());
        return {};
    }
    return root_ + "/" + file;
}

std::string HoProfileFiles::savePath(const EValue* profileName, const char* content) const {
    std::string stem = saveStem(profileName, content);
    return stem.empty() || xml_ ? stem : stem + ".sav";
}

bool HoProfileFiles::hasSave(const EValue* profileName, const char* content) const {
    const std::string stem = saveStem(profileName, content);
    if (stem.empty())
        return false;
    std::error_code error;
    if (xml_) {
        // The set's writer may still hold this document, so the question is put to the disk only
        // after the wait.
        HoPendingSaves::waitFor(stem + "/global.sav");
        return fs::is_regular_file(stem + "/global.sav", error);
    }
    return fs::exists(stem + ".sav", error) || fs::exists(stem + ".bak", error);
}

void HoProfileFiles::removeSave(const EValue* profileName, const char* content) const {
    const std::string stem = saveStem(profileName, content);
    if (stem.empty())
        return;
    // One wait on the stem covers the file with each of its endings as well as the documents
    // inside the XML folder.
    HoPendingSaves::waitForPrefix(stem);
    if (!xml_) {
        for (const char* ending : {".sav", ".bak", ".temp"})
            if (KFiles::exists(stem + ending))
                KFiles::removeFile(stem + ending);
        return;
    }
    if (!KFiles::exists(stem))
        return;
    // The paths are collected first and deleted afterwards, so the folder does not change while it
    // is being listed.
    std::vector<std::string> inside;
    KFiles::listFolder(stem, [&inside](const std::string& entry, bool isFolder, const std::string& folder) {
        if (!isFolder)
            inside.push_back(folder + "/" + entry);
    });
    for (const std::string& path : inside)
        KFiles::removeFile(path);
    KFiles::removeFolder(stem);
}

HoProfileFiles::Read HoProfileFiles::readFile(const std::string& path, std::string& bytes) {
    HoPendingSaves::waitFor(path);
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    // Tested before the error code, because fs::status may set that for a missing file too, and
    // Missing would turn into OpenError.
    if (status.type() == fs::file_type::not_found)
        return Read::Missing;
    std::ifstream in(path, std::ios::binary);
    if (error || !fs::is_regular_file(status) || !in)
        return Read::OpenError;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set the bad state, so an empty file is Done with no
    // bytes.
    return in.bad() ? Read::OpenError : Read::Done;
}

bool HoProfileFiles::replaceWithBackup(const std::string& temp, const std::string& path, const std::string& backup,
                                       const StepHook& hook) {
    auto goOn = [&hook](int step) { return !hook || hook(step); };
    if (!goOn(kTempWritten))
        return false;
    // Without a backup the new save still goes in: the old one is lost, never both.
    if (!KFiles::copyFile(path, backup))
        KLog::print("Profiles: no backup of '%s'", path.c_str());
    if (!goOn(kBackupKept))
        return false;
    bool replaced = KFiles::renameFile(temp, path);
    // The rename failed, so path was not replaced; the unused temporary file is cleared away.
    if (!replaced)
        KFiles::removeFile(temp);
    // The answer is ignored, as there is no step left to stop.
    goOn(kReplaced);
    return replaced;
}
