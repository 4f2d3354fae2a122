// Loading the current profile's save game into the set a content change built.
#include "Core/App/HoContentSet.h"
#include "Core/App/HoEngine.h"
#include "Platform/System/KLog.h"

#include <filesystem>

void HoEngine::loadProfile() {
    HoContentSet* running = current_;
    HoContentSet* incoming = next();
    if (!running || !incoming)
        return;
    const std::string path = incoming->saveGamePath(running->currentProfileName());
    if (path.empty()) {
        KLog::print("Profiles: the current profile has no save game to load");
        return;
    }
    if (incoming->loadProfileFile(path)) {
        rebuiltForSave_.clear();
        running->raiseActiveSignal("profile_loaded");
        return;
    }
    std::error_code error;
    const bool saveLeft = std::filesystem::exists(path, error);
    // One rebuild per damaged save: a save that could not be kept aside stays after a failed
    // load, and the game's scripts load again once the rebuilt set is there, which would loop
    // for ever.
    const bool rebuild = saveLeft && rebuiltForSave_ != path;
    const char* name = incoming->name;
    dropNext();
    if (rebuild) {
        rebuiltForSave_ = path;
        contentThreadMain(name);
        return;
    }
    rebuiltForSave_.clear();
    running->raiseActiveSignal("corrupted_profile");
}

void HoEngine::dropNext() {
    std::lock_guard guard(contentLock_);
    if (next_ && next_ != current_ && next_ != pushed_) {
        if (next_ == popping_)
            popping_ = nullptr;
        delete next_;
    }
    next_ = nullptr;
}
