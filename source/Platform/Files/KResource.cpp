/*
 * Turns a caller's name into an open file or its information, using one process-wide list of
 * archives plus the base folder. A name first goes through resolveOrLog, which checks it against
 * the base and makes the folder archive on first use; sourceOf then picks the archive and may
 * rewrite the name to that archive's spelling. That order matters, because sourceOf reads the
 * folder without creating it. Lookups share the lock, while mounting, dropping and changing the
 * base take it exclusively.
 */
#include "Platform/Files/KResource.h"

#include "Platform/Files/KDataPath.h"
#include "Platform/Files/KFolderArchive.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KTarArchive.h"
#include "Platform/Files/KZipArchive.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <shared_mutex>

namespace {

// The lock guards every other field. The archives are held by shared_ptr, so one that a lookup has
// returned stays alive when another thread clears the list.
struct FileLayer {
    std::shared_mutex lock;
    std::string base;
    bool baseKnown = false;
    std::vector<std::shared_ptr<KResourceArchive>> archives;
    std::shared_ptr<KResourceArchive> folder;
};

// Built on first use, so calls made during static initialisation in other files find it ready.
FileLayer& layer() {
    static FileLayer l;
    return l;
}

// Callers hold the lock (shared or exclusive).
void ensureBase(FileLayer& l) {
    if (l.baseKnown)
        return;
    // With an error code, current_path gives an empty path on failure instead of throwing.
    std::error_code error;
    l.base = std::filesystem::current_path(error).string();
    l.folder = std::make_shared<KFolderArchive>(l.base);
    l.baseKnown = true;
}

// Tries the shared lock first, so once the base is known, lookups do not block one another.
std::string currentBase() {
    FileLayer& l = layer();
    {
        std::shared_lock<std::shared_mutex> guard(l.lock);
        if (l.baseKnown)
            return l.base;
    }
    // A shared lock cannot be upgraded, so it is released first. Another thread may set the base
    // in between, which is why ensureBase tests baseKnown again.
    std::unique_lock<std::shared_mutex> guard(l.lock);
    ensureBase(l);
    return l.base;
}

// Gives the canonical name to look up, or nothing when the name is empty or refused.
std::optional<std::string> resolveOrLog(std::string_view name) {
    if (name.empty())
        return std::nullopt; // nothing to open, but nothing refused either
    std::optional<std::string> resolved = KDataPath::resolve(name, currentBase());
    // A string_view need not end in a null, so the length is passed along with the pointer.
    if (!resolved)
        KLog::print("Resource: refused '%.*s' (outside the program's folder)", static_cast<int>(name.size()), name.data());
    return resolved;
}

// The archive that answers for the name: the first mounted one that holds it, else the folder.
// An exact spelling anywhere wins over one that differs in case, so names that found their
// file before case was ignored still find the same file; else the name becomes the spelling
// found without regard to case, in the same order. Null when no spelling is found anywhere.
std::shared_ptr<KResourceArchive> sourceOf(std::string& name, bool& inArchive) {
    FileLayer& l = layer();
    std::shared_lock<std::shared_mutex> guard(l.lock);
    inArchive = false;
    // First pass, exact spellings only. With "Data/a.png" in the first archive and "data/a.png" in
    // the second, asking for "data/a.png" passes over the first and takes the second.
    for (const auto& archive : l.archives) {
        if (archive->contains(name)) {
            inArchive = true;
            return archive;
        }
    }
    if (!l.folder || l.folder->contains(name))
        return l.folder;
    // Second pass, ignoring case. The name is replaced because info and open accept only the
    // archive's own spelling.
    for (const auto& archive : l.archives) {
        std::string spelling = archive->resolve(name);
        if (!spelling.empty()) {
            name = std::move(spelling);
            inArchive = true;
            return archive;
        }
    }
    std::string spelling = l.folder->resolve(name);
    if (spelling.empty())
        return nullptr; // nowhere: the callers need not look again
    name = std::move(spelling);
    return l.folder;
}

} // namespace

// Archives already mounted stay mounted; only the folder is replaced.
void KResource::setBaseFolder(const std::string& folder) {
    FileLayer& l = layer();
    std::unique_lock<std::shared_mutex> guard(l.lock);
    std::error_code error;
    // Resolves links and dots even when the tail of the path does not exist; on an error the
    // folder is used as given.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
    l.base = error ? folder : canonical.string();
    // The folder archive joins names with its own slash. "/game/" becomes "/game", while a lone
    // "/" is kept.
    while (l.base.size() > 1 && l.base.back() == '/')
        l.base.pop_back();
    l.folder = std::make_shared<KFolderArchive>(l.base);
    l.baseKnown = true;
}

std::string KResource::baseFolder() { return currentBase(); }

std::string KResource::fullPath(std::string_view name) { return KDataPath::fullPath(name, currentBase()); }

int KResource::addArchive(const std::string& path, const std::string& password) {
    // Loading happens before the lock is taken, so reading a large archive's index does not hold
    // up lookups. ZIP is tried first, and a file it does not accept is then tried as TAR.
    std::shared_ptr<KResourceArchive> archive = KZipArchive::load(path, password);
    if (!archive)
        archive = KTarArchive::load(path);
    if (!archive) {
        KLog::print("Resource: missing archive '%s'", path.c_str());
        return kArchiveMissing;
    }
    FileLayer& l = layer();
    std::unique_lock<std::shared_mutex> guard(l.lock);
    l.archives.push_back(std::move(archive));
    return kOk;
}

void KResource::dropArchives() {
    FileLayer& l = layer();
    std::unique_lock<std::shared_mutex> guard(l.lock);
    l.archives.clear();
}

void KResource::dropEverything() {
    FileLayer& l = layer();
    std::unique_lock<std::shared_mutex> guard(l.lock);
    l.archives.clear();
    // Marks the base as known before the folder goes. Otherwise the next lookup would run
    // ensureBase in full and bring the folder back.
    ensureBase(l);
    l.folder.reset();
}

std::vector<std::string> KResource::mountedArchives() {
    FileLayer& l = layer();
    std::shared_lock<std::shared_mutex> guard(l.lock);
    std::vector<std::string> paths;
    for (const auto& archive : l.archives)
        paths.push_back(archive->path());
    return paths;
}

// The error starts as kFileNotFound and becomes kOk only on success, so each early return already
// reports correctly.
std::unique_ptr<KResourceFile> KResource::open(std::string_view name, int* error) {
    if (error)
        *error = kFileNotFound;
    std::optional<std::string> resolved = resolveOrLog(name);
    if (!resolved)
        return nullptr;
    bool inArchive = false;
    std::shared_ptr<KResourceArchive> source = sourceOf(*resolved, inArchive);
    // When the chosen archive holds the name but cannot open it, the call fails; later archives
    // and the folder are not tried.
    std::unique_ptr<KResourceFile> file = source ? source->open(*resolved) : nullptr;
    std::string shown(name);
    if (!file) {
        KLog::resource("failed to open '%s'", shown.c_str());
        return nullptr;
    }
    KLog::resource("opened '%s' (%s)", shown.c_str(), inArchive ? "archive" : "filesystem");
    if (error)
        *error = kOk;
    return file;
}

bool KResource::fileInfo(std::string_view name, KFileInfo& info) {
    std::optional<std::string> resolved = resolveOrLog(name);
    if (!resolved)
        return false;
    bool inArchive = false;
    std::shared_ptr<KResourceArchive> source = sourceOf(*resolved, inArchive);
    return source && source->info(*resolved, info);
}

// Looks the name up without opening it, so true does not promise that open will succeed.
bool KResource::exists(std::string_view name) {
    KFileInfo unused;
    return fileInfo(name, unused);
}

bool KResource::loadFile(std::string_view name, std::string& bytes) {
    std::unique_ptr<KResourceFile> file = open(name);
    if (!file)
        return false;
    std::string data;
    try {
        // The size may come from a damaged archive, so failing to get that much memory is reported
        // as a failed load.
        data.resize(static_cast<size_t>(file->size()));
    } catch (const std::bad_alloc&) {
        KLog::print("Resource: '%.*s' is too large", static_cast<int>(name.size()), name.data());
        return false;
    }
    // Both tests are needed: a checksum mismatch can mark the file failed although the full count
    // was read.
    if (file->read(data.data(), data.size()) != data.size() || file->failed()) {
        KLog::print("Resource: failed to read '%.*s'", static_cast<int>(name.size()), name.data());
        return false;
    }
    // Handed over only after a complete read, which keeps the caller's string untouched on
    // failure.
    bytes = std::move(data);
    return true;
}

bool KResource::loadText(std::string_view name, std::string& text) {
    std::string bytes;
    if (!loadFile(name, bytes))
        return false;
    bytes.erase(0, byteOrderMarkLength(bytes));
    text = std::move(bytes);
    return true;
}

// substr stops at the end of shorter input, so texts under three bytes simply compare unequal.
size_t KResource::byteOrderMarkLength(std::string_view bytes) {
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// getenv returns null for an unset variable, which a std::string cannot be built from.
std::string KResource::archivePassword() {
    const char* password = std::getenv("HO_ARCHIVE_PASSWORD");
    return password ? password : "";
}
