#include "Game/Content/Saves/HoSaveWriter.h"

#include "Core/Saves/HoPendingSaves.h"
#include "SceneObjects/Scene/HoScene.h"

#include <chrono>

namespace {

// The idle wait between looks at the queue; a queued job or the stop ends it early.
constexpr std::chrono::milliseconds kIdleWait(100);

} // namespace

void HoSaveWriter::queue(std::unique_ptr<HoSaveJob> job) {
    if (!job)
        return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (std::unique_ptr<HoSaveJob>& queued : queue_) {
            if (queued->path == job->path) {
                // The queued job keeps its place and its owner.
                queued->text = std::move(job->text);
                return;
            }
        }
        // A thread that stops still writes what it finds queued (and stop the rest), so a
        // held job is always written and released.
        if (running_ && !stop_) {
            job->held = true;
            HoPendingSaves::hold(job->path);
        }
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void HoSaveWriter::start() {
    if (started_)
        return;
    started_ = true;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void HoSaveWriter::stop() {
    stop_ = true;
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    // Nothing ran them: write them here, newest first as the thread would.
    for (;;) {
        std::unique_ptr<HoSaveJob> job;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (queue_.empty())
                return;
            job = std::move(queue_.back());
            queue_.pop_back();
        }
        write(*job);
    }
}

int HoSaveWriter::queuedCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(queue_.size());
}

void HoSaveWriter::run() {
    for (;;) {
        std::unique_ptr<HoSaveJob> job;
        {
            std::unique_lock<std::mutex> guard(lock_);
            if (queue_.empty()) {
                // The stop is seen only with the queue empty: every queued job is written.
                if (stop_)
                    return;
                wake_.wait_for(guard, kIdleWait, [this] { return stop_ || !queue_.empty(); });
                continue;
            }
            job = std::move(queue_.back());
            queue_.pop_back();
            (job->owner ? job->owner->saving : saving_) = true;
            writing_ = true;
        }
        write(*job);
        {
            std::lock_guard<std::mutex> guard(lock_);
            writing_ = false;
        }
        idle_.notify_all();
    }
}

void HoSaveWriter::waitIdle() {
    if (!thread_.joinable())
        return;
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] { return queue_.empty() && !writing_; });
}

void HoSaveWriter::write(HoSaveJob& job) {
    std::atomic<bool>& flag = job.owner ? job.owner->saving : saving_;
    flag = true;
    if (beforeWrite)
        beforeWrite(job);
    // A failed write is logged by the file layer and leaves the old file whole; the job goes.
    job.write();
    flag = false;
    if (job.held)
        HoPendingSaves::release(job.path);
}
