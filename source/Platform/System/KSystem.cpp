#include "Platform/System/KSystem.h"

#include "Platform/System/KLog.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return (fs::path(KSystem::getHomeFolder()) / fallbackBelowHome).string();
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/..." or "/...".
std::string documentsFromUserDirs() {
    fs::path file = fs::path(xdgFolder("XDG_CONFIG_HOME", ".config")) / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        size_t end = line.find('"', key.size());
        if (end == std::string::npos)
            return {};
        std::string value = line.substr(key.size(), end - key.size());
        if (value.compare(0, 6, "$HOME/") == 0)
            return (fs::path(KSystem::getHomeFolder()) / value.substr(6)).string();
        if (!value.empty() && value[0] == '/')
            return value;
        return {};
    }
    return {};
}

std::mutex& stateFolderLock() {
    static std::mutex lock;
    return lock;
}

std::string& lastStateFolder() {
    static std::string folder;
    return folder;
}

} // namespace

std::string KSystem::getHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

bool KSystem::isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::string KSystem::makeStateFolder(const std::string& company, const std::string& safeName) {
    if ((!company.empty() && !isSafeFileName(company)) || !isSafeFileName(safeName)) {
        KLog::print("Game: refused state folder name \"%s/%s\"", company.c_str(), safeName.c_str());
        return {};
    }
    fs::path folder = fs::path(xdgFolder("XDG_DATA_HOME", ".local/share"));
    if (!company.empty())
        folder /= company;
    folder /= safeName;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        KLog::print("Game: cannot make state folder %s", folder.c_str());
        return {};
    }
    std::lock_guard<std::mutex> guard(stateFolderLock());
    lastStateFolder() = folder.string();
    return folder.string();
}

std::string KSystem::stateFolder() {
    std::lock_guard<std::mutex> guard(stateFolderLock());
    return lastStateFolder();
}

std::string KSystem::getDocumentsFolder() {
    const char* value = std::getenv("XDG_DOCUMENTS_DIR");
    if (value && value[0] == '/')
        return value;
    std::string fromFile = documentsFromUserDirs();
    if (!fromFile.empty())
        return fromFile;
    return (fs::path(getHomeFolder()) / "Documents").string();
}

void KSystem::sleep(int milliseconds) {
    if (milliseconds <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool KSystem::isHeadless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver)
        return false;
    std::string_view name(driver);
    return name == "offscreen" || name == "dummy";
}

void KSystem::showMessageBox(const std::string& title, const std::string& text) {
    if (isHeadless() || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) != 0)
        KLog::print("Message box: %s: %s", title.c_str(), text.c_str());
}
