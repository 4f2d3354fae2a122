/*
 * Finds the folders for the game's files from the XDG variables, the home folder and the user-dirs
 * file, and wraps sleeping and message boxes. Folder state is process-wide behind one mutex:
 * makeStateFolder records its result and raises the version, while getDocumentsFolder and
 * foldersVersion first refresh the documents sources, so a changed environment shows at the next
 * call. Lookups of the home and documents folders fall back to a default, where makeStateFolder
 * gives an empty string on failure.
 */
#include "Platform/System/KSystem.h"

#include "Platform/System/KLog.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    // With the home folder /home/player and the fallback .local/share this gives
    // /home/player/.local/share.
    return (fs::path(KSystem::getHomeFolder()) / fallbackBelowHome).string();
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/..." or "/...".
std::string documentsFromUserDirs(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(in, line)) {
        // The key must stand at the very start of the line, so commented lines are passed over.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        // The first matching line decides. If its value has no closing quote or is not usable, the
        // result is empty and refresh falls back to Documents.
        size_t end = line.find('"', key.size());
        if (end == std::string::npos)
            return {};
        std::string value = line.substr(key.size(), end - key.size());
        // Only this prefix is expanded: "$HOME/Papers" becomes Papers below the home folder.
        if (value.compare(0, 6, "$HOME/") == 0)
            return (fs::path(KSystem::getHomeFolder()) / value.substr(6)).string();
        if (!value.empty() && value[0] == '/')
            return value;
        return {};
    }
    return {};
}

// The state folder, the documents folder and their version.
std::mutex& foldersLock() {
    static std::mutex lock;
    return lock;
}

std::string& lastStateFolder() {
    static std::string folder;
    return folder;
}

unsigned& foldersVersionCount() {
    // The first refresh raises it, so foldersVersion does not give 0 before the count wraps.
    static unsigned version = 0;
    return version;
}

// Enough of a file's stat to see that it was rewritten.
struct FileIdentity {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;

    static FileIdentity of(const std::string& path) {
        struct stat info {};
        // A missing file gives the default identity, and two of those are equal, so a file that
        // stays absent counts as unchanged.
        if (::stat(path.c_str(), &info) != 0)
            return {};
        return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    }
    bool operator==(const FileIdentity&) const = default;
};

// The documents folder with what it was made of: it is read again only when one of those changes,
// so that asking costs a few getenv and one stat.
struct DocumentsSources {
    bool known = false;
    std::optional<std::string> documents, home, config; // the variables as last seen
    std::string userDirsPath;
    FileIdentity userDirs;
    std::string folder;

    static bool same(const std::optional<std::string>& kept, const char* now) {
        // Unchanged means both unset or both the same text; unset and empty are different.
        return kept ? now && *kept == now : !now;
    }
    static std::optional<std::string> copy(const char* value) {
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    // Called with the folders' lock held.
    void refresh() {
        const char* documentsNow = std::getenv("XDG_DOCUMENTS_DIR");
        const char* homeNow = std::getenv("HOME");
        const char* configNow = std::getenv("XDG_CONFIG_HOME");
        // An absolute variable wins over the file, so the file's identity is then not compared.
        const bool fromVariable = documentsNow && documentsNow[0] == '/';
        // The current values are compared as plain C strings; they are copied only after a change
        // is found.
        if (known && same(documents, documentsNow) && same(home, homeNow) && same(config, configNow) &&
            (fromVariable || FileIdentity::of(userDirsPath) == userDirs))
            return;
        known = true;
        documents = copy(documentsNow);
        home = copy(homeNow);
        config = copy(configNow);
        // The path of the user-dirs file itself depends on HOME and XDG_CONFIG_HOME, which is why
        // both are watched.
        userDirsPath = (fs::path(xdgFolder("XDG_CONFIG_HOME", ".config")) / "user-dirs.dirs").string();
        // Taken before the file is read: a rewrite after it is seen next time.
        userDirs = FileIdentity::of(userDirsPath);
        std::string fromFile = fromVariable ? std::string() : documentsFromUserDirs(userDirsPath);
        folder = fromVariable ? documentsNow : !fromFile.empty() ? fromFile : (fs::path(KSystem::getHomeFolder()) / "Documents").string();
        // Counted on each new reading, even when the folder comes out the same.
        ++foldersVersionCount();
    }
};

DocumentsSources& documentsSources() {
    static DocumentsSources sources;
    return sources;
}

} // namespace

std::string KSystem::getHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // The user database answers when HOME is unset or not absolute.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

bool KSystem::isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        // As unsigned, the bytes of UTF-8 characters are 0x80 and above and pass; as signed chars
        // they would be negative and fall below 0x20.
        auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::string KSystem::makeStateFolder(const std::string& company, const std::string& safeName) {
    // An empty company is allowed and its level left out. The names are checked before they are
    // joined, because ".." or a slash would lead to another folder.
    if ((!company.empty() && !isSafeFileName(company)) || !isSafeFileName(safeName)) {
        KLog::print("Game: refused state folder name \"%s/%s\"", company.c_str(), safeName.c_str());
        return {};
    }
    fs::path folder = fs::path(xdgFolder("XDG_DATA_HOME", ".local/share"));
    if (!company.empty())
        folder /= company;
    folder /= safeName;
    std::error_code error;
    // With an error code this overload reports failure without throwing, and a folder that already
    // exists is no error.
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        KLog::print("Game: cannot make state folder %s", folder.c_str());
        return {};
    }
    // The lock covers only the record; the disk work is done before it.
    std::lock_guard<std::mutex> guard(foldersLock());
    lastStateFolder() = folder.string();
    ++foldersVersionCount();
    return folder.string();
}

std::string KSystem::stateFolder() {
    std::lock_guard<std::mutex> guard(foldersLock());
    return lastStateFolder();
}

std::string KSystem::getDocumentsFolder() {
    std::lock_guard<std::mutex> guard(foldersLock());
    // Refresh and copy happen under the same lock, so no other thread can change the folder in
    // between.
    documentsSources().refresh();
    return documentsSources().folder;
}

unsigned KSystem::foldersVersion() {
    std::lock_guard<std::mutex> guard(foldersLock());
    documentsSources().refresh();
    return foldersVersionCount();
}

void KSystem::sleep(int milliseconds) {
    if (milliseconds <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool KSystem::isHeadless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL names no driver before video has started, so the environment variable is asked instead.
    if (!driver)
        driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver)
        return false;
    std::string_view name(driver);
    return name == "offscreen" || name == "dummy";
}

void KSystem::showMessageBox(const std::string& title, const std::string& text) {
    // The box is not tried when headless; a box that fails to show ends in the log too.
    if (isHeadless() || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) != 0)
        KLog::print("Message box: %s: %s", title.c_str(), text.c_str());
}
