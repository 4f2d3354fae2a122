#include "Platform/Files/KFiles.h"

#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum class Root { Allowed, Refused };

// The path with '\' taken as '/' and its text made normal: no empty or "." parts, ".." taken
// back, no trailing slash ("/" for the root). False for an empty or relative path, and for one
// with a ".." part when `up` is false. Fills `out` in its own room.
bool normalPath(std::string_view raw, std::string& out, bool up = true) {
    out.clear();
    if (raw.empty() || (raw[0] != '/' && raw[0] != '\\'))
        return false;
    for (size_t at = 0; at < raw.size();) {
        size_t end = std::min(raw.find_first_of("/\\", at), raw.size());
        std::string_view part = raw.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!up)
                return false;
            out.resize(std::min(out.rfind('/'), out.size()));
            continue;
        }
        out += '/';
        out += part;
    }
    if (out.empty())
        out = "/";
    return true;
}

// The game folders as normal paths, kept while the folders stay the same. One whose path goes
// up through ".." is not kept: only the kernel knows where that leads.
struct GameFolders {
    bool filled = false;
    unsigned version = 0;
    std::string state, documents;

    static GameFolders& current() {
        thread_local GameFolders folders;
        const unsigned version = KSystem::foldersVersion();
        if (!folders.filled || folders.version != version) {
            folders.filled = true;
            folders.version = version;
            if (!normalPath(KSystem::stateFolder(), folders.state, false))
                folders.state.clear();
            if (!normalPath(KSystem::getDocumentsFolder(), folders.documents, false))
                folders.documents.clear();
        }
        return folders;
    }
};

enum class Verdict { Inside, Outside, Unsure };

// Whether a normal path lies inside a kept folder through real folders only: then, wherever the
// folder itself leads, the path stays inside it. Unsure when a folder on the way is a link or
// cannot be looked at.
Verdict insideThroughFolders(std::string& path, const std::string& folder, Root root) {
    if (folder.empty())
        return Verdict::Outside;
    if (path == folder)
        return root == Root::Allowed ? Verdict::Inside : Verdict::Outside;
    const size_t base = folder == "/" ? 0 : folder.size();
    if (path.compare(0, folder.size(), folder) != 0 || path[base] != '/')
        return Verdict::Outside;
    // Every folder between the kept one and the last part; the last part is the entry acted on.
    for (size_t slash = path.find('/', base + 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        struct stat info {};
        path[slash] = '\0';
        const int result = ::lstat(path.c_str(), &info);
        const int error = errno;
        path[slash] = '/';
        if (result != 0)
            return error == ENOENT ? Verdict::Inside : Verdict::Unsure; // the rest does not exist yet
        if (!S_ISDIR(info.st_mode))
            return Verdict::Unsure;
    }
    return Verdict::Inside;
}

// The same question on canonical paths, for a path that reaches a game folder through a link or
// names it another way. Links are followed up to the last part, which is the entry acted on (a
// link is removed or renamed itself, never what it points to).
bool insideCanonicalFolders(std::string& path, Root root) {
    fs::path full(path);
    std::error_code error;
    full = fs::weakly_canonical(full.parent_path(), error) / full.filename();
    if (error)
        return false;
    for (const std::string& folder : {KSystem::stateFolder(), KSystem::getDocumentsFolder()}) {
        if (folder.empty())
            continue;
        fs::path base = fs::weakly_canonical(folder, error);
        if (error)
            continue;
        fs::path relative = full.lexically_relative(base);
        if (relative.empty() || *relative.begin() == "..")
            continue;
        if (relative == "." && root == Root::Refused)
            continue;
        path = full.string();
        return true;
    }
    return false;
}

// Whether the path lies inside the state or documents folder (or is one of them, when `root`
// allows it); `path` gets the path to act on.
bool insideGameFolders(const std::string& raw, Root root, std::string& path) {
    if (!normalPath(raw, path))
        return false;
    const GameFolders& folders = GameFolders::current();
    for (const std::string* folder : {&folders.state, &folders.documents})
        if (insideThroughFolders(path, *folder, root) == Verdict::Inside)
            return true;
    return insideCanonicalFolders(path, root);
}

// Room for the checked paths, kept so that a check allocates nothing once the room is made.
struct PathRoom {
    std::string first, second;
};

PathRoom& pathRoom() {
    thread_local PathRoom room;
    return room;
}

bool checked(const char* operation, const std::string& raw, Root root, std::string& path) {
    if (insideGameFolders(raw, root, path))
        return true;
    KLog::print("Files: %s refused for '%s' (outside the state and documents folders)", operation, raw.c_str());
    return false;
}

bool reportFailure(const char* operation, const std::string& raw, const std::error_code& error) {
    KLog::print("Files: cannot %s '%s' (%s)", operation, raw.c_str(), error.message().c_str());
    return false;
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// The kind of entry a path names, links not followed (lstat) or followed (stat); 0 when missing.
mode_t entryKind(const std::string& path, bool followLink) {
    struct stat info {};
    const int result = followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    return result == 0 ? info.st_mode & S_IFMT : 0;
}

// Both paths of a rename or copy, checked into the path room: a file (not a link) onto a path
// that is no folder, or a folder (not a link) onto a path where nothing is (rename would put
// it in the place of an empty folder).
bool entryOnto(const char* operation, const char* verb, const std::string& from, const std::string& to,
               mode_t kind = S_IFREG) {
    PathRoom& room = pathRoom();
    if (!checked(operation, from, Root::Refused, room.first) || !checked(operation, to, Root::Refused, room.second))
        return false;
    if (entryKind(room.first, false) != kind)
        return reportFailure(verb, from, std::make_error_code(std::errc::no_such_file_or_directory));
    if (kind == S_IFDIR && entryKind(room.second, false) != 0)
        return reportFailure((std::string(verb) + " onto").c_str(), to, std::make_error_code(std::errc::file_exists));
    if (entryKind(room.second, true) == S_IFDIR)
        return reportFailure((std::string(verb) + " onto").c_str(), to, std::make_error_code(std::errc::is_a_directory));
    return true;
}

bool renameEntry(const std::string& from, const std::string& to, mode_t kind) {
    if (!entryOnto("renaming", "rename", from, to, kind))
        return false;
    const PathRoom& room = pathRoom();
    return std::rename(room.first.c_str(), room.second.c_str()) == 0 || reportFailure("rename", from, lastError());
}

} // namespace

bool KFiles::listFolder(const std::string& folder, const Visitor& visit) {
    std::string path;
    if (!checked("listing", folder, Root::Allowed, path))
        return false;
    std::error_code error;
    std::vector<std::pair<std::string, bool>> entries;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        entries.emplace_back(it->path().filename().string(), it->is_directory(kindError));
    }
    if (error)
        return reportFailure("list", folder, error);
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, isFolder] : entries)
        visit(name, isFolder, folder);
    return true;
}

bool KFiles::exists(const std::string& path) {
    std::string& checkedPath = pathRoom().first;
    return insideGameFolders(path, Root::Allowed, checkedPath) && entryKind(checkedPath, true) != 0;
}

bool KFiles::renameFile(const std::string& from, const std::string& to) {
    return renameEntry(from, to, S_IFREG);
}

bool KFiles::renameFolder(const std::string& from, const std::string& to) {
    return renameEntry(from, to, S_IFDIR);
}

bool KFiles::copyFile(const std::string& from, const std::string& to) {
    if (!entryOnto("copying", "copy", from, to))
        return false;
    const fs::path source = pathRoom().first;
    const fs::path target = pathRoom().second;
    std::error_code error;
    fs::path partial = target;
    partial += ".copy";
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(partial, target, error);
    if (!error)
        return true;
    std::error_code ignored;
    fs::remove(partial, ignored);
    return reportFailure("copy", from, error);
}

bool KFiles::removeFile(const std::string& path) {
    std::string& file = pathRoom().first;
    if (!checked("removing", path, Root::Refused, file))
        return false;
    if (entryKind(file, false) == S_IFDIR)
        return reportFailure("remove", path, std::make_error_code(std::errc::is_a_directory));
    return ::unlink(file.c_str()) == 0 || reportFailure("remove", path, lastError());
}

bool KFiles::removeFolder(const std::string& path) {
    std::string folder;
    if (!checked("removing", path, Root::Refused, folder))
        return false;
    if (entryKind(folder, false) != S_IFDIR)
        return reportFailure("remove folder", path, std::make_error_code(std::errc::not_a_directory));
    // rmdir takes an empty folder only, which is what is wanted.
    return ::rmdir(folder.c_str()) == 0 || reportFailure("remove folder", path, lastError());
}
