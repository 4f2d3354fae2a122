/*
 * Each resource sits in two chains: a hash bucket for look-up by name and a list in creation order
 * for walks over them all. The count drives a resource's life: its rise from 0 to 1 in addRef
 * leads to loadIfChanged, its fall back to 0 in release to unload. Chains and counts change under
 * the resource lock, while the foreground wait has its own lock because all managers share it.
 */
#include "Core/Resources/HoResourceManager.h"

#include "Core/Resources/HoConfiguration.h"
#include "Core/Base/Names/ENameTable.h"
#include "Platform/System/KLog.h"

#include <cstring>

namespace {

std::mutex foregroundWaitLock;
HoResourceManager::ForegroundWait foregroundWait;

// False when the window is closing: the first reference then loads nothing.
bool waitForForeground() {
    // The wait is copied out and called without the lock, since it can last long and
    // setForegroundWait would block meanwhile.
    HoResourceManager::ForegroundWait wait;
    {
        std::lock_guard guard(foregroundWaitLock);
        wait = foregroundWait;
    }
    return !wait || wait();
}

const char* typeName(int32_t typeId) {
    // Indexed by HoResourceType, so the order must follow the codes: 6 gives "atlas sprite", while
    // 0, 9 or a negative code falls back to "resource".
    static const char* const names[] = {"resource", "texture", "particle system", "sound", "video",
                                        "configuration", "atlas sprite", "font", "skeleton atlas"};
    return typeId > 0 && typeId <= kResourceSpineAtlas ? names[typeId] : names[0];
}

} // namespace

HoResourceManager::HoResourceManager(HoEngine* engine) : engine_(engine) {
    loopingSounds.setGrowStep(10);
    oneShotSounds.setGrowStep(10);
    volumes_ = getResource<HoConfiguration>("data/sounds/volumes.cfg", kResourceConfiguration);
    if (volumes_) {
        volumes_->values.setGrowStep(50);
        addRef(volumes_);
    }
}

HoResourceManager::~HoResourceManager() {
    std::lock_guard guard(HoLocks::resource());
    // Payloads go first, while the objects are still there to be walked; pools_.clear() comes last
    // because the buckets, lists and volumes_ point at objects the pools own.
    for (HoResource*& head : buckets_) {
        for (HoResource* resource = head; resource; resource = resource->bucketNext)
            resource->release();
        head = nullptr;
    }
    first_ = last_ = nullptr;
    count_ = 0;
    loopingSounds.clear();
    oneShotSounds.clear();
    volumes_ = nullptr;
    pools_.clear();
}

void HoResourceManager::setForegroundWait(ForegroundWait wait) {
    std::lock_guard guard(foregroundWaitLock);
    foregroundWait = std::move(wait);
}

HoResource* HoResourceManager::findResource(const char* name) {
    if (!name)
        return nullptr;
    std::lock_guard guard(HoLocks::resource());
    for (HoResource* resource = buckets_[hashName(name) % kBucketCount]; resource;
         resource = resource->bucketNext)
        if (resource->name && std::strcmp(resource->name, name) == 0)
            return resource;
    return nullptr;
}

void HoResourceManager::link(HoResource* resource) {
    // New resources go to the front of their bucket, which is why findResource meets the newest of
    // a name first. One without a name goes to bucket 0, and no look-up finds it.
    HoResource*& head = buckets_[resource->name ? hashName(resource->name) % kBucketCount : 0];
    resource->bucketNext = head;
    head = resource;
    if (last_)
        last_->listNext = resource;
    else
        first_ = resource;
    last_ = resource;
    ++count_;
}

void HoResourceManager::reportTypeClash(const HoResource* found, int32_t wanted) {
    KLog::print("Resource '%s' is a %s, not a %s", found->name ? found->name : "", typeName(found->typeId),
                typeName(wanted));
}

HoConfiguration* HoResourceManager::getConfiguration(const char* name, bool acquire) {
    HoConfiguration* configuration = getResource<HoConfiguration>(name, kResourceConfiguration);
    if (acquire)
        addRef(configuration);
    return configuration;
}

void HoResourceManager::addRef(HoResource* resource) {
    if (!resource)
        return;
    // Wait before taking the lock: the window must stay free to answer while we wait.
    bool mayLoad = true;
    if (resource->typeId != kResourceSound) {
        bool first;
        {
            std::lock_guard guard(HoLocks::resource());
            first = resource->useCount == 0;
        }
        if (first)
            mayLoad = waitForForeground();
    }
    std::lock_guard guard(HoLocks::resource());
    // The count rises even when nothing may load, so a later release still balances. It is tested
    // again here because another thread may have taken the first reference during the wait; this
    // one then loads nothing.
    if (++resource->useCount > 1 || !mayLoad)
        return;
    resource->loadIfChanged(*this);
}

void HoResourceManager::release(HoResource* resource) {
    if (!resource)
        return;
    std::lock_guard guard(HoLocks::resource());
    if (--resource->useCount > 0)
        return;
    resource->useCount = 0;
    resource->unload(*this);
    resource->fileStamp = 0;
}

void HoResourceManager::forType(int32_t typeId, const std::function<void(HoResource*)>& visit) {
    forEachResource([&](HoResource* resource) {
        if (resource->typeId == typeId && resource->useCount > 0)
            visit(resource);
    });
}

void HoResourceManager::unloadTextures() {
    std::lock_guard guard(HoLocks::resource());
    for (int32_t type : {kResourceAtlasTexture, kResourceTexture, kResourceFont})
        forType(type, [this](HoResource* resource) {
            resource->unload(*this);
            // Stamp 0 makes a later loadIfChanged in mode kReloadWhenChanged read any file that
            // has a stamp: 0 against 1200 differs and loads, while a missing file also gives 0 and
            // stays unloaded.
            resource->fileStamp = 0;
        });
}

void HoResourceManager::reloadChangedTextures() {
    std::lock_guard guard(HoLocks::resource());
    for (int32_t type : {kResourceTexture, kResourceAtlasTexture, kResourceFont})
        forType(type, [this](HoResource* resource) { resource->loadIfChanged(*this); });
}

void HoResourceManager::releaseFinishedSounds() {
    if (!runtimeSoundLoading_)
        return;
    for (EArray<HoResource*>* list : {&oneShotSounds, &loopingSounds}) {
        bool oneShot = list == &oneShotSounds;
        // i moves on only past a sound that stays: with B finished in A, B, C, removeAt(1) puts C
        // at 1, where it is asked next.
        for (int i = 0; i < list->count();) {
            HoResource* sound = (*list)[i];
            if (!sound->takeFinishedPlay(oneShot)) {
                ++i;
                continue;
            }
            release(sound);
            list->removeAt(i);
        }
    }
}

void HoResourceManager::updateSoundVolumes() {
    for (HoResource* sound : loopingSounds)
        sound->applyVolume();
}

void HoResourceManager::stopLoopingSounds() {
    for (HoResource* sound : loopingSounds)
        sound->stopPlaying();
    loopingSounds.clear();
}

const HoConfigurationValue* HoResourceManager::findVolume(const char* fileName) const {
    return volumes_ ? volumes_->find(fileName) : nullptr;
}

void HoResourceManager::pauseVideos() {
    // Unlike forType, this visits videos without references too, so the hook is also called on a
    // video whose payload is not loaded.
    forEachResource([](HoResource* resource) {
        if (resource->typeId == kResourceVideo)
            resource->pauseWithGame();
    });
}

void HoResourceManager::resumeVideos() {
    forEachResource([](HoResource* resource) {
        if (resource->typeId == kResourceVideo)
            resource->resumeWithGame();
    });
}

const char* HoResourceManager::storeText(const char* text) {
    std::lock_guard guard(HoLocks::resource());
    return texts_.store(text);
}
