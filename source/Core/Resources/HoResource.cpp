#include "Core/Resources/HoResource.h"

#include "Core/Resources/HoLock.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"

#include <mutex>

namespace {

// The stamp of the file the file layer would open for path; 0 when there is none.
int64_t dataFileStamp(const char* path) {
    KFileInfo info;
    return path && KResource::fileInfo(path, info) ? info.stamp : 0;
}

} // namespace

int HoResource::getReloadMode(HoResourceManager&) {
    return kReloadWhenChanged;
}

void HoResource::load(HoResourceManager&) {}

void HoResource::unload(HoResourceManager&) {}

void HoResource::init(HoResourceManager&, const char* text, int32_t type) {
    name = path = gameNames().intern(text);
    bucketNext = nullptr;
    listNext = nullptr;
    useCount = 0;
    typeId = type;
    fileStamp = 0;
}

int HoResource::loadIfChanged(HoResourceManager& manager) {
    int mode = getReloadMode(manager);
    if (mode == kReloadNever)
        return mode;
    std::lock_guard guard(HoLocks::resource());
    if (mode == kReloadWhenChanged) {
        // A missing file has stamp 0, so it is never loaded; an unchanged one is not read again.
        int64_t stamp = dataFileStamp(path);
        if (stamp == fileStamp)
            return mode;
        fileStamp = stamp;
    }
    load(manager);
    return mode;
}
