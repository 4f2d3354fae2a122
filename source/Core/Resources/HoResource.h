#pragma once

#include <cstdint>

class HoResourceManager;

// Type codes of the shared resources.
enum HoResourceType : int32_t {
    kResourceTexture = 1,
    kResourceParticleSystem = 2,
    kResourceSound = 3,
    kResourceVideo = 4,
    kResourceConfiguration = 5,
    kResourceAtlasTexture = 6,
    kResourceFont = 7,
    kResourceSpineAtlas = 8,
};

// How HoResource::loadIfChanged treats a first reference.
enum HoReloadMode : int {
    kReloadNever = 0,
    kReloadWhenChanged = 1, // when the file's stamp differs from the one of the last load
    kReloadAlways = 2,
};

// The base of every shared, file-backed object. Objects come from the manager's pools and
// live as long as the manager; the payload is loaded on the first reference and dropped when
// the last one goes. useCount and fileStamp change under the resource lock.
class HoResource {
public:
    HoResource() = default;
    virtual ~HoResource() = default;
    HoResource(const HoResource&) = delete;
    HoResource& operator=(const HoResource&) = delete;

    // Frees the payload's objects for good; called once, by the manager's destructor.
    virtual void release() {}
    virtual int getReloadMode(HoResourceManager& manager);
    // Reads the file and builds the payload.
    virtual void load(HoResourceManager& manager);
    // Drops the payload; the object stays.
    virtual void unload(HoResourceManager& manager);

    // Hooks of the manager's per-tick sound work and of the game's pause; sounds and videos
    // answer them, every other type ignores them.
    // A sound in one of the manager's play lists: true when its play has finished and the
    // reference the play took is to be dropped (the sound clears its play mark then). In the
    // one-shot list a looping sound that is not music is never finished.
    virtual bool takeFinishedPlay(bool oneShotList) {
        (void)oneShotList;
        return false;
    }
    // A looping sound sets its kit volume again (once per tick).
    virtual void applyVolume() {}
    // A looping sound stops playing; its reference stays.
    virtual void stopPlaying() {}
    // A video pauses or resumes its clip with the game.
    virtual void pauseWithGame() {}
    virtual void resumeWithGame() {}

    // Common set-up of a new resource: name and path are the interned form of name.
    void init(HoResourceManager& manager, const char* name, int32_t type);
    // Loads under the resource lock when the reload mode asks for it; returns the mode.
    int loadIfChanged(HoResourceManager& manager);

    const char* name = nullptr;      // interned; the key
    HoResource* bucketNext = nullptr;
    HoResource* listNext = nullptr;
    const char* path = nullptr;      // the file to load; the name unless a type keeps its own copy
    int32_t useCount = 0;
    int32_t typeId = 0;
    int64_t fileStamp = 0;           // stamp of the file at the last load; 0 when not loaded
};
