/*
 * Serves files from a folder on disk and finds names whose case differs from the disk's. resolve
 * walks a name part by part, and spellingsOf offers the real entries that match each part. Folder
 * listings are cached under listingsLock_ and reused while the folder's modification stamp stays
 * the same.
 */
#include "Platform/Files/KFolderArchive.h"

#include "Platform/Files/KRangeFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>

bool KFolderArchive::info(const std::string& name, KFileInfo& info) const {
    struct stat st {};
    if (::stat(diskPath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    info.size = st.st_size;
    info.stamp = KSharedFile::stampOf(st);
    return true;
}

std::unique_ptr<KResourceFile> KFolderArchive::open(const std::string& name) const {
    std::shared_ptr<KSharedFile> file = KSharedFile::open(diskPath(name));
    if (!file || !file->isRegular())
        return nullptr;
    // Read before the call below, where file is moved from.
    int64_t size = file->size();
    return std::make_unique<KRangeFile>(KFileRange(std::move(file), 0, size));
}

bool KFolderArchive::contains(const std::string& name) const {
    KFileInfo unused;
    return info(name, unused);
}

namespace {
// Age in nanoseconds, 2 seconds, that a folder's last change must exceed before its listing is
// reused.
constexpr int64_t kSettledNs = 2000000000;
} // namespace

std::string KFolderArchive::resolve(const std::string& name) const {
    std::string found;
    return walk(name, 0, found) ? found : std::string();
}

bool KFolderArchive::walk(const std::string& name, size_t start, std::string& found) const {
    // All parts are matched: for "data/a.cfg", start goes 0, 5, 11, past the length of 10. Only a
    // regular file counts as found.
    if (start >= name.size())
        return contains(found);
    size_t end = name.find('/', start);
    if (end == std::string::npos)
        end = name.size();
    const size_t kept = found.size();
    // Tries each spelling in depth and backs out on failure: if "data" lacks the file, "Data" may
    // still have it.
    for (const std::string& spelling :
         spellingsOf(found.empty() ? folder_ : diskPath(found), std::string_view(name).substr(start, end - start))) {
        found.resize(kept);
        if (!found.empty())
            found += '/';
        found += spelling;
        if (walk(name, end + 1, found))
            return true;
    }
    found.resize(kept);
    return false;
}

std::vector<std::string> KFolderArchive::spellingsOf(const std::string& folder, std::string_view part) const {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    // Taken before the folder is read, so a change during the scan shows up as a newer stamp on a
    // later call.
    const int64_t stamp = KSharedFile::stampOf(st);
    std::lock_guard<std::mutex> guard(listingsLock_);
    Listing& listing = listings_[folder];
    // A fresh change could be followed by another with the same stamp, so an unsettled listing is
    // read again each time.
    if (listing.stamp != stamp || !listing.settled) {
        listing = Listing{};
        listing.stamp = stamp;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        listing.settled = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - stamp > kSettledNs;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::string child = entry.path().filename().string();
            listing.folded[foldCase(child)].push_back(std::move(child));
        }
        // Directory order is unspecified; sorting makes the choice between spellings repeatable.
        for (auto& [folded, spellings] : listing.folded)
            std::sort(spellings.begin(), spellings.end());
    }
    auto found = listing.folded.find(foldCase(part));
    if (found == listing.folded.end())
        return {};
    // A copy, because the cached listing may be replaced once the lock is released.
    std::vector<std::string> spellings = found->second;
    auto exact = std::find(spellings.begin(), spellings.end(), part);
    // Puts the exact spelling first and keeps the others in order: for "game", GAME, Game, game
    // becomes game, GAME, Game.
    if (exact != spellings.end())
        std::rotate(spellings.begin(), exact, exact + 1);
    return spellings;
}
