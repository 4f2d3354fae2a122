#pragma once

#include "Core/Saves/HoSaveJob.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The content set's save writer: XML save documents made on the main thread are queued here
// and compressed and written by one background thread, newest first. A job for a path already
// queued only replaces that job's text, so a burst of saves of one file writes it once.
//
// Flags: while a job is written, its owner scene's saving flag is set (the set's own flag for a
// job without owner); loaders poll them before reading a file. While the thread runs, a queued
// job's path is also held in HoPendingSaves until it is written, so that a reader in any content
// set waits for the newest text rather than read the file before it. stop() (and the destructor)
// writes every job queued before it and joins the thread: the owner of the writer calls it
// before any scene that owns a queued job goes. A job queued while no thread runs (binary
// saves) is written by stop rather than lost.
class HoSaveWriter {
public:
    HoSaveWriter() = default;
    ~HoSaveWriter() { stop(); }
    HoSaveWriter(const HoSaveWriter&) = delete;
    HoSaveWriter& operator=(const HoSaveWriter&) = delete;

    // Takes the job over; a null job is ignored. Any thread.
    void queue(std::unique_ptr<HoSaveJob> job);
    // Starts the thread (nothing when it runs or has stopped).
    void start();
    // Writes what is queued and ends the thread; safe to call again.
    void stop();

    // A job without owner is being written.
    bool saving() const { return saving_.load(); }
    int queuedCount();
    // Until the running thread has written everything queued (at once when no thread runs):
    // for drivers that check written files at a fixed time, whatever the machine's speed.
    void waitIdle();

    // Tests: called on the writer thread with each job just before it is written, the flags set.
    std::function<void(const HoSaveJob&)> beforeWrite;

private:
    void run();
    void write(HoSaveJob& job);

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool writing_ = false; // the thread holds a job taken from the queue; guarded by lock_
    std::vector<std::unique_ptr<HoSaveJob>> queue_; // oldest first; guarded by lock_
    std::thread thread_;
    bool started_ = false; // main thread only
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false}; // start() was called: queued jobs are held
    std::atomic<bool> saving_{false};
};
