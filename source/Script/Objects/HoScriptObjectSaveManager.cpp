/*
 * Takes finished store texts from the main thread, writes them to disk on a worker and brings the
 * results back. add puts a request on queue_, work writes it and moves it to finished_, and
 * deliverFinished picks that list up on the main thread and updates the objects. lock_ guards the
 * two lists, while a separate file lock keeps the worker's writes and writeIfMissing apart.
 */
#include "Script/Objects/HoScriptObjectSaveManager.h"

#include "Platform/Files/KSafeFile.h"
#include "Script/Objects/HoScriptObject.h"
#include "Script/Runtime/HoScriptClosure.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

std::atomic<HoScriptObjectSaveManager*> gManager{nullptr};
std::mutex gManagerLock;
std::atomic<bool> gWriteAtOnce{false};

// Held around every store write, so the main thread's "write if missing" never races the worker.
std::mutex& fileLock() {
    static std::mutex lock;
    return lock;
}

bool writeStore(const std::string& path, const std::string& text) {
    std::lock_guard guard(fileLock());
    return KSafeFile::write(path, text);
}

} // namespace

// worker_ is declared last in the class, so the lock, the lists and the flags exist before work
// starts to use them.
HoScriptObjectSaveManager::HoScriptObjectSaveManager() : worker_([this] { work(); }) {}

HoScriptObjectSaveManager::~HoScriptObjectSaveManager() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

HoScriptObjectSaveManager& HoScriptObjectSaveManager::instance() {
    std::lock_guard guard(gManagerLock);
    if (HoScriptObjectSaveManager* manager = gManager.load())
        return *manager;
    // A call after shutdown makes a new manager, and this flag keeps the exit handler from being
    // registered again.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(shutdown);
    }
    auto* manager = new HoScriptObjectSaveManager();
    gManager.store(manager);
    return *manager;
}

bool HoScriptObjectSaveManager::running() { return gManager.load() != nullptr; }

void HoScriptObjectSaveManager::shutdown() {
    std::lock_guard guard(gManagerLock);
    delete gManager.exchange(nullptr);
}

void HoScriptObjectSaveManager::setWriteAtOnce(bool atOnce) { gWriteAtOnce = atOnce; }

void HoScriptObjectSaveManager::add(Request request) {
    if (!request.object)
        return;
    std::lock_guard guard(lock_);
    if (!gWriteAtOnce) {
        queue_.push_back(std::move(request));
        return;
    }
    // Taking the file lock while holding lock_ cannot deadlock with the worker, which lets go of
    // lock_ before it writes.
    request.written = writeStore(request.path, request.text);
    finished_.push_back(std::move(request));
    hasFinished_ = true;
}

void HoScriptObjectSaveManager::work() {
    std::unique_lock guard(lock_);
    for (;;) {
        if (!queue_.empty()) {
            Request request = std::move(queue_.front());
            queue_.pop_front();
            guard.unlock();
            request.written = writeStore(request.path, request.text);
            guard.lock();
            finished_.push_back(std::move(request));
            hasFinished_ = true;
        }
        if (stop_) {
            if (queue_.empty())
                return;
            continue; // at the end everything queued is written, without pauses
        }
        // add does not signal wake_, so a new request waits out the current pause; the
        // destructor's stop cuts it short.
        wake_.wait_for(guard, std::chrono::milliseconds(100), [this] { return stop_; });
    }
}

void HoScriptObjectSaveManager::deliverFinished() {
    HoScriptObjectSaveManager* manager = gManager.load();
    if (!manager || !manager->hasFinished_.load())
        return;
    std::vector<Request> finished;
    {
        std::lock_guard guard(manager->lock_);
        finished.swap(manager->finished_);
        manager->hasFinished_ = false;
    }
    for (Request& request : finished) {
        if (request.liveness && !request.liveness->alive)
            continue; // the object died with its context
        HoScriptObject* object = request.object;
        if (object->pendingSaves > 0)
            --object->pendingSaves;
        // With two saves pending, the first result lowers the count from 2 to 1 and leaves
        // "is_saved" alone; the second brings it to 0 and sets the flag if that write succeeded.
        if (request.written && object->pendingSaves == 0)
            object->reserved("is_saved").setNumber(1);
    }
}

bool HoScriptObjectSaveManager::writeIfMissing(const std::string& path, const std::string& text) {
    // The check and the write share one hold of the lock. If it were released in between, the
    // worker could write a real store that this text would then replace.
    std::lock_guard guard(fileLock());
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return false;
    return KSafeFile::write(path, text);
}
