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
        running->raiseActiveSignal("profile_loaded");
        return;
    }
    std::error_code error;
    const bool saveLeft = std::filesystem::exists(path, error);
    const char* name = incoming->name;
    dropNext();
    if (saveLeft)
        contentThreadMain(name);
    else
        running->raiseActiveSignal("corrupted_profile");
}

void HoEngine::dropNext() {
    std::lock_guard guard(contentLock_);
    if (next_ && next_ != current_ && next_ != pushed_)
        delete next_;
    next_ = nullptr;
}
