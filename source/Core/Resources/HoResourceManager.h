#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Text/EStringBuffer.h"
#include "Core/Resources/HoLock.h"
#include "Core/Resources/HoResource.h"

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

class HoEngine;
class HoConfiguration;
class HoConfigurationValue;
class HoTexture;
class HoAtlasTexture;
class HoParticleSystem;
class HoSound;
class HoVideo;
class HoFont;
class HoSpineAtlasResource;

// Keeps every shared resource under its name: found or made by the typed getters, counted by
// addRef and release, loaded on the first reference and unloaded after the last one. Resource
// objects come from one pool per class and live as long as the manager, so pointers to them
// stay valid. Look-up, creation, counting, loading and unloading run under the process-wide
// resource lock (recursive, so a load may get and load other resources).
class HoResourceManager {
public:
    static constexpr int kBucketCount = 6151;

    explicit HoResourceManager(HoEngine* engine);
    ~HoResourceManager();
    HoResourceManager(const HoResourceManager&) = delete;
    HoResourceManager& operator=(const HoResourceManager&) = delete;

    HoEngine* engine() const { return engine_; }

    // The resource of that name (compared as text), the newest when several share it.
    HoResource* findResource(const char* name);

    // The typed getters. Each is defined in its class's own source file (HoTexture.cpp defines
    // getTexture, and so on), built on getResource and createResource below. A name held by a
    // resource of another type gives null (logged) rather than the wrong class, except where a
    // getter's own rules say otherwise.
    HoConfiguration* getConfiguration(const char* name, bool acquire);
    HoTexture* getTexture(const char* name, bool exact);
    HoAtlasTexture* getAtlasTexture(const char* name);
    HoParticleSystem* getParticleSystem(const char* name);
    HoSound* getSound(const char* name, bool acquire);
    HoVideo* getVideo(const char* name);
    HoFont* getFontResource(const char* name);
    HoSpineAtlasResource* getSpineAtlas(const char* name);

    // Building blocks of the getters. getResource: the found resource when it has typeId,
    // null (logged) when another type holds the name, else a new one. createResource: always a
    // new one, which stands before any older one of the same name. Both hold the resource
    // lock; take it around a getter's own steps when they must be atomic with these.
    template <class T>
    T* getResource(const char* name, int32_t typeId);
    template <class T>
    T* createResource(const char* name, int32_t typeId);

    // Counting. The first reference loads (HoResource::loadIfChanged); the last unloads and
    // forgets the stamp, so the next first reference reads the file again. Null is ignored.
    void addRef(HoResource* resource);
    void release(HoResource* resource);

    // Around an archive switch: unload, then reload from the new data, every referenced
    // atlas sprite, texture and font (their counts stay).
    void unloadTextures();
    void reloadChangedTextures();

    // Sounds started by a play (HoSound::play appends here); the per-tick work below asks
    // each sound through its HoResource hooks.
    EArray<HoResource*> loopingSounds;
    EArray<HoResource*> oneShotSounds;
    // Drops the play references of sounds that have finished (when runtime sound loading is on).
    void releaseFinishedSounds();
    void updateSoundVolumes();
    void stopLoopingSounds();
    void setRuntimeSoundLoading(bool on) { runtimeSoundLoading_ = on; }

    // "data/sounds/volumes.cfg", acquired for the manager's lifetime.
    HoConfiguration* volumes() const { return volumes_; }
    // The entry of volumes.cfg for a sound file name ("door.ogg"), or null.
    const HoConfigurationValue* findVolume(const char* fileName) const;

    void pauseVideos();
    void resumeVideos();

    // A copy of text kept as long as the manager (texture and sound paths).
    const char* storeText(const char* text);

    // Visits every resource in creation order.
    template <class F>
    void forEachResource(F&& visit);

    // Before a first load (sounds excepted) the manager calls this wait, which returns once
    // the game window is in the foreground, or false when the window is closing (nothing is
    // loaded then). Set by the application; without one, nothing waits (headless).
    using ForegroundWait = std::function<bool()>;
    static void setForegroundWait(ForegroundWait wait);

    int resourceCount() const { return count_; }

private:
    struct PoolBase {
        virtual ~PoolBase() = default;
    };
    template <class T>
    struct Pool : PoolBase {
        EProducer<T> producer;
    };

    template <class T>
    EProducer<T>& pool();
    void link(HoResource* resource);
    void reportTypeClash(const HoResource* found, int32_t wanted);
    void forType(int32_t typeId, const std::function<void(HoResource*)>& visit);

    HoEngine* engine_;
    HoResource* buckets_[kBucketCount] = {};
    int count_ = 0;
    HoResource* first_ = nullptr;
    HoResource* last_ = nullptr;
    std::vector<std::pair<std::type_index, std::unique_ptr<PoolBase>>> pools_;
    EStringBuffer texts_;
    HoConfiguration* volumes_ = nullptr;
    bool runtimeSoundLoading_ = true;
};

template <class T>
EProducer<T>& HoResourceManager::pool() {
    for (auto& [type, pool] : pools_)
        if (type == std::type_index(typeid(T)))
            return static_cast<Pool<T>*>(pool.get())->producer;
    pools_.emplace_back(std::type_index(typeid(T)), std::make_unique<Pool<T>>());
    return static_cast<Pool<T>*>(pools_.back().second.get())->producer;
}

template <class T>
T* HoResourceManager::createResource(const char* name, int32_t typeId) {
    std::lock_guard guard(HoLocks::resource());
    T* resource = pool<T>().allocate();
    resource->init(*this, name, typeId);
    link(resource);
    return resource;
}

template <class T>
T* HoResourceManager::getResource(const char* name, int32_t typeId) {
    std::lock_guard guard(HoLocks::resource());
    HoResource* found = findResource(name);
    if (!found)
        return createResource<T>(name, typeId);
    if (found->typeId == typeId)
        return static_cast<T*>(found);
    reportTypeClash(found, typeId);
    return nullptr;
}

template <class F>
void HoResourceManager::forEachResource(F&& visit) {
    std::lock_guard guard(HoLocks::resource());
    for (HoResource* resource = first_; resource; resource = resource->listNext)
        visit(resource);
}
