#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HoScriptObject;
struct HoScriptLiveness;

// Writes script-object stores in the background so that "obj_to_store" never stalls the game.
// One manager for the process, made (with its one worker thread) by the first request.
//
// A request carries the finished text of its store, made on the main thread when the request
// was made: the worker touches no script state, only files. Requests are written in order, one
// per 100 ms pass, so the last request for a path wins. The manager's end (shutdown, or the
// process's exit) writes every request still queued before it joins the worker.
//
// The main thread learns of finished writes through deliverFinished, which the script tick
// calls: an object whose context still lives and whose last queued request was written gets
// "is_saved" 1.
class HoScriptObjectSaveManager {
public:
    struct Request {
        std::string path;
        std::string text;
        HoScriptObject* object = nullptr; // read on the main thread only; null: the request is dropped
        std::shared_ptr<HoScriptLiveness> liveness; // the object's context; null when it has none
        bool written = false;
    };

    ~HoScriptObjectSaveManager();
    HoScriptObjectSaveManager(const HoScriptObjectSaveManager&) = delete;
    HoScriptObjectSaveManager& operator=(const HoScriptObjectSaveManager&) = delete;

    // The manager, made with its worker on the first call; its end is registered for exit.
    static HoScriptObjectSaveManager& instance();
    // Whether the manager (and so its worker) exists.
    static bool running();
    // Writes what is queued, joins the worker and ends the manager; the next request makes a
    // new one. Main thread.
    static void shutdown();
    // Main thread: "is_saved" for the objects whose writes finished since the last call.
    static void deliverFinished();
    // Writes text at path unless a file is there, in step with the worker's writes (so a store
    // the worker has just written is never replaced). False when nothing was written.
    static bool writeIfMissing(const std::string& path, const std::string& text);
    // Fuzz targets: each request is written when it is made, on the caller's thread, and reaches
    // its object at the next deliverFinished, so that when a store is on disk and when "is_saved"
    // turns 1 follow the ticks rather than the worker's passes. Set before the first request.
    static void setWriteAtOnce(bool atOnce);

    void add(Request request);

private:
    HoScriptObjectSaveManager();
    void work();

    std::mutex lock_; // guards the queue, the finished list and the stop flag
    std::condition_variable wake_;
    std::deque<Request> queue_;
    std::vector<Request> finished_;
    std::atomic<bool> hasFinished_{false};
    bool stop_ = false;
    std::thread worker_;
};
