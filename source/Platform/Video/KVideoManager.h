#pragma once

#include "Platform/Video/KVideoClip.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class KVideoDataSource;

// The video player: owns the clips and the one worker thread that decodes ahead for all of
// them. The worker starts with the manager and is joined by its destructor.
class KVideoManager {
public:
    KVideoManager();
    ~KVideoManager();
    KVideoManager(const KVideoManager&) = delete;
    KVideoManager& operator=(const KVideoManager&) = delete;

    // Reads the clip's headers from the source (Ogg Theora, or MP4 and the like through
    // FFmpeg). Null, with a log line, when it holds no clip we can play; the source is then
    // dropped. The clip's timer starts running at 0.
    KVideoClip* createClip(std::unique_ptr<KVideoDataSource> source, KVideoOutputMode mode,
                           int precachedFrames = 0);
    void destroyClip(KVideoClip* clip);

    // Frames each new clip decodes ahead when createClip is not told otherwise.
    void setDefaultPrecachedFrames(int frames);
    int defaultPrecachedFrames() const;

    // Advances every running clip's timer by one step of the game's clock.
    void update(double seconds);

    size_t clipCount() const;

private:
    friend class KVideoClip;
    friend class KVideoTimer;

    void workerMain();
    KVideoClip* pickWorkLocked();
    void workOn(KVideoClip& clip, std::unique_lock<std::mutex>& lock);

    mutable std::mutex lock_;
    std::condition_variable workCv_;   // the worker waits for work
    std::condition_variable readyCv_;  // the game waits for frames and for the worker to let go
    std::vector<std::unique_ptr<KVideoClip>> clips_;
    size_t nextClip_ = 0;
    int defaultPrecached_ = 4;
    bool stopping_ = false;
    std::thread worker_;
};
