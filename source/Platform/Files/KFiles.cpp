#include "Platform/Files/KFiles.h"

#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Root { Allowed, Refused };

// The path made canonical when it lies inside the state or documents folder (or is one of them,
// when `root` allows it); nothing otherwise.
std::optional<fs::path> insideGameFolders(const std::string& raw, Root root) {
    std::string text = raw;
    std::replace(text.begin(), text.end(), '\\', '/');
    fs::path path = fs::path(text).lexically_normal();
    if (text.empty() || !path.is_absolute())
        return std::nullopt;
    if (!path.has_filename())
        path = path.parent_path();
    // Links are followed up to the last part, which is the entry acted on (a link is removed
    // or renamed itself, never what it points to).
    std::error_code error;
    path = fs::weakly_canonical(path.parent_path(), error) / path.filename();
    if (error)
        return std::nullopt;
    for (const std::string& folder : {KSystem::stateFolder(), KSystem::getDocumentsFolder()}) {
        if (folder.empty())
            continue;
        fs::path base = fs::weakly_canonical(folder, error);
        if (error)
            continue;
        fs::path relative = path.lexically_relative(base);
        if (relative.empty() || *relative.begin() == "..")
            continue;
        if (relative == "." && root == Root::Refused)
            continue;
        return path;
    }
    return std::nullopt;
}

std::optional<fs::path> checked(const char* operation, const std::string& raw, Root root) {
    std::optional<fs::path> path = insideGameFolders(raw, root);
    if (!path)
        KLog::print("Files: %s refused for '%s' (outside the state and documents folders)", operation, raw.c_str());
    return path;
}

bool reportFailure(const char* operation, const std::string& raw, const std::error_code& error) {
    KLog::print("Files: cannot %s '%s' (%s)", operation, raw.c_str(), error.message().c_str());
    return false;
}

// Both paths of a rename or copy, checked: a file (not a link) onto a path that is no folder.
std::optional<std::pair<fs::path, fs::path>> fileOnto(const char* operation, const char* verb, const std::string& from,
                                                      const std::string& to) {
    std::optional<fs::path> source = checked(operation, from, Root::Refused);
    std::optional<fs::path> target = source ? checked(operation, to, Root::Refused) : std::nullopt;
    if (!target)
        return std::nullopt;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(*source, error))) {
        reportFailure(verb, from, std::make_error_code(std::errc::no_such_file_or_directory));
        return std::nullopt;
    }
    if (fs::is_directory(*target, error)) {
        reportFailure((std::string(verb) + " onto").c_str(), to, std::make_error_code(std::errc::is_a_directory));
        return std::nullopt;
    }
    return std::make_pair(*source, *target);
}

} // namespace

bool KFiles::listFolder(const std::string& folder, const Visitor& visit) {
    std::optional<fs::path> path = checked("listing", folder, Root::Allowed);
    if (!path)
        return false;
    std::error_code error;
    std::vector<std::pair<std::string, bool>> entries;
    for (fs::directory_iterator it(*path, error), end; !error && it != end; it.increment(error)) {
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
    std::optional<fs::path> checkedPath = insideGameFolders(path, Root::Allowed);
    std::error_code error;
    return checkedPath && fs::exists(*checkedPath, error);
}

bool KFiles::renameFile(const std::string& from, const std::string& to) {
    auto paths = fileOnto("renaming", "rename", from, to);
    if (!paths)
        return false;
    std::error_code error;
    fs::rename(paths->first, paths->second, error);
    return !error || reportFailure("rename", from, error);
}

bool KFiles::copyFile(const std::string& from, const std::string& to) {
    auto paths = fileOnto("copying", "copy", from, to);
    if (!paths)
        return false;
    std::error_code error;
    fs::path partial = paths->second;
    partial += ".copy";
    fs::copy_file(paths->first, partial, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(partial, paths->second, error);
    if (!error)
        return true;
    std::error_code ignored;
    fs::remove(partial, ignored);
    return reportFailure("copy", from, error);
}

bool KFiles::removeFile(const std::string& path) {
    std::optional<fs::path> file = checked("removing", path, Root::Refused);
    if (!file)
        return false;
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(*file, error)))
        return reportFailure("remove", path, std::make_error_code(std::errc::is_a_directory));
    if (!fs::remove(*file, error))
        return reportFailure("remove", path, error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    return true;
}

bool KFiles::removeFolder(const std::string& path) {
    std::optional<fs::path> folder = checked("removing", path, Root::Refused);
    if (!folder)
        return false;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(*folder, error)))
        return reportFailure("remove folder", path, std::make_error_code(std::errc::not_a_directory));
    // fs::remove takes an empty folder only, which is what is wanted.
    if (!fs::remove(*folder, error))
        return reportFailure("remove folder", path, error);
    return true;
}
