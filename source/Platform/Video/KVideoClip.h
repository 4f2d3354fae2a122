#pragma once

#include "Platform/Video/KVideoFrame.h"
#include "Platform/Video/KVideoTimer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class KVideoDataSource;
class KVideoDecoder;
class KVideoManager;

// One clip of the video manager. Its frames are decoded ahead on the manager's worker
// thread into a bounded queue; the game takes the frame that is due by the clip's timer.
//
// Alpha clips (output mode RGBA) keep their alpha in the same file: each stored picture is
// twice as wide as the frame, the colours on the left and the alpha as grey (luma) on the
// right. The frames come out width() / 2 wide with 4 bytes a pixel. Opened in RGB mode the
// same file shows the whole picture, opaque.
//
// All calls are made on one thread (the game's); they never block for long: at most until
// the worker has decoded the frame that is due.
class KVideoClip {
public:
    ~KVideoClip();
    KVideoClip(const KVideoClip&) = delete;
    KVideoClip& operator=(const KVideoClip&) = delete;

    KVideoTimer& timer() { return timer_; }
    const KVideoTimer& timer() const { return timer_; }

    const std::string& name() const { return name_; }
    KVideoOutputMode outputMode() const { return mode_; }
    // The stored picture's size; alpha-packed clips give frames of half this width.
    int width() const { return width_; }
    int height() const { return height_; }
    bool isAlphaPacked() const { return mode_ == KVideoOutputMode::RGBA; }
    double fps() const { return fps_; }
    int frameCount() const;
    double duration() const;

    // The clip ran to its end (never while looping).
    bool isDone() const;
    // The frame due now, or null when none is due yet. It stays at the front of the queue
    // until popFrame; frames that fell behind are dropped.
    KVideoFrame* getNextFrame();
    void popFrame();
    // Starts again from frame 0.
    void restart();
    // Moves to the frame, clamped to 0 .. frameCount.
    void seekToFrame(int frame);
    void setLooping(bool looping);
    bool isLooping() const;

private:
    friend class KVideoManager;
    friend class KVideoTimer;

    KVideoClip(KVideoManager& manager, std::unique_ptr<KVideoDataSource> source,
               std::unique_ptr<KVideoDecoder> decoder, KVideoOutputMode mode, int capacity);

    // Everything below the decoder is guarded by the manager's lock.
    int64_t dueIndexLocked() const;
    double durationLocked() const;
    void seekLocked(int frame);
    void recycleLocked(std::unique_ptr<KVideoFrame> frame);
    void advanceLocked(double seconds);

    KVideoManager& manager_;
    KVideoTimer timer_;
    std::string name_;
    KVideoOutputMode mode_;
    int width_ = 0;
    int height_ = 0;
    double fps_ = 0;

    // Worker side: touched only by the worker while busy_ is set.
    std::unique_ptr<KVideoDataSource> source_;
    std::unique_ptr<KVideoDecoder> decoder_;
    int skipUntil_ = 0;       // frames below this number are decoded but not shown
    int lapFrames_ = 0;       // frames decoded since the last rewind
    int lastDecoded_ = -1;

    // Shared under the manager's lock.
    size_t capacity_ = 2;
    std::deque<std::unique_ptr<KVideoFrame>> queue_;
    std::vector<std::unique_ptr<KVideoFrame>> spare_;
    int frameCount_ = 0;
    int64_t generation_ = 0;  // raised by every seek; older work is thrown away
    int pendingSeek_ = 0;     // a frame to reposition to, -1 for none
    bool pendingRewind_ = false;
    bool endReached_ = false;
    int workerLap_ = 0;
    bool looping_ = false;
    bool busy_ = false;
    bool removed_ = false;
    // The timer.
    double time_ = 0;
    int timerLap_ = 0;
    bool paused_ = false;
    float speed_ = 1;
};
