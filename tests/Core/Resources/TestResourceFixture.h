#pragma once

#include "Core/Resources/HoResource.h"

#include <filesystem>
#include <string>

// A resource type for the manager's tests: it counts what the manager asks of it. Load,
// unload and the counters run under the resource lock, so plain fields suffice (and
// ThreadSanitizer tells when they do not).
class TestResource : public HoResource {
public:
    static constexpr int32_t kType = 42;
    static inline int releasedTotal = 0; // across all test resources

    int reloadMode = kReloadAlways;
    int loads = 0;
    int unloads = 0;
    int releases = 0;
    int faults = 0; // a load while loaded
    bool loaded = false;

    // Sound and video hooks.
    bool finished = false;
    int volumeUpdates = 0;
    int stops = 0;
    int pauses = 0;
    int resumes = 0;
    std::string* journal = nullptr; // when set, loads and unloads append "+name" and "-name"

    int getReloadMode(HoResourceManager&) override { return reloadMode; }
    void load(HoResourceManager& manager) override;
    void unload(HoResourceManager& manager) override;
    void release() override {
        ++releases;
        ++releasedTotal;
    }

    bool takeFinishedPlay(bool) override;
    void applyVolume() override { ++volumeUpdates; }
    void stopPlaying() override { ++stops; }
    void pauseWithGame() override { ++pauses; }
    void resumeWithGame() override { ++resumes; }
};

