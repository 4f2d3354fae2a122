/*
 * Plays one clip on the game's side: a clock in seconds decides which of the frames decoded ahead
 * is shown. Each clock time becomes a running frame number that goes on across loops, and the
 * queue is compared with it, late frames being dropped and missing ones waited for. Seeks and
 * rewinds are left as requests for the worker thread, which is then woken. The changing state is
 * guarded by the manager's lock; methods ending in Locked expect it to be held already.
 */
#include "Platform/Video/KVideoClip.h"

#include "Platform/Video/KVideoDataSource.h"
#include "Platform/Video/KVideoDecoder.h"
#include "Platform/Video/KVideoManager.h"

#include <algorithm>
#include <cmath>

namespace {
// Steps of 0.01 s add up with rounding errors; a frame is due a hair early rather than late.
constexpr double kTimeSlack = 1e-6;
} // namespace

// Members are initialised in the order of their declaration: name, size and rate are read from the
// parameters before these are moved away, the frame count afterwards from decoder_. At least two
// frames are queued, as getNextFrame looks at the second to judge the first.
KVideoClip::KVideoClip(KVideoManager& manager, std::unique_ptr<KVideoDataSource> source,
                       std::unique_ptr<KVideoDecoder> decoder, KVideoOutputMode mode, int capacity)
    : manager_(manager), timer_(*this), name_(source->description()), mode_(mode), width_(decoder->width()),
      height_(decoder->height()), fps_(decoder->fps()), source_(std::move(source)), decoder_(std::move(decoder)),
      capacity_(static_cast<size_t>(std::max(capacity, 2))), frameCount_(decoder_->frameCount()), pendingSeek_(-1) {}

KVideoClip::~KVideoClip() = default;

// At 25 fps with 100 frames, lap 2 and 1.5 s give 2 * 100 + 37 = 237.
int64_t KVideoClip::dueIndexLocked() const {
    auto frame = static_cast<int64_t>(std::floor(time_ * fps_ + kTimeSlack));
    return static_cast<int64_t>(timerLap_) * frameCount_ + frame;
}

double KVideoClip::durationLocked() const {
    return frameCount_ > 0 ? frameCount_ / fps_ : 0;
}

void KVideoClip::recycleLocked(std::unique_ptr<KVideoFrame> frame) {
    if (frame)
        spare_.push_back(std::move(frame));
}

void KVideoClip::seekLocked(int frame) {
    // The upper end is one past the last frame, so a seek there leaves a clip that does not loop
    // done. With an unknown count there is no upper bound.
    int last = frameCount_ > 0 ? frameCount_ : std::max(frame, 0);
    frame = std::clamp(frame, 0, last);
    ++generation_;
    while (!queue_.empty()) {
        recycleLocked(std::move(queue_.front()));
        queue_.pop_front();
    }
    pendingSeek_ = frame;
    pendingRewind_ = false;
    endReached_ = false;
    workerLap_ = 0;
    timerLap_ = 0;
    time_ = frame / fps_;
    manager_.workCv_.notify_one();
}

void KVideoClip::advanceLocked(double seconds) {
    if (paused_)
        return;
    time_ = std::max(0.0, time_ + seconds * speed_);
    double duration = durationLocked();
    // With a duration of 4 s, a time of 9.5 s becomes 1.5 s and two more laps. An unknown length
    // (duration 0) never wraps.
    if (looping_ && duration > 0 && time_ >= duration) {
        // One step however many laps the time covers.
        const double laps = std::floor(time_ / duration);
        time_ = std::max(0.0, time_ - laps * duration);
        timerLap_ += static_cast<int>(std::min(laps, 1e6));
    }
}

int KVideoClip::frameCount() const {
    std::lock_guard lock(manager_.lock_);
    return frameCount_;
}

double KVideoClip::duration() const {
    std::lock_guard lock(manager_.lock_);
    return durationLocked();
}

bool KVideoClip::isDone() const {
    std::lock_guard lock(manager_.lock_);
    if (looping_)
        return false;
    // Without a frame count the clock cannot tell the end; the clip is done once decoding has
    // ended and the queue is used up.
    if (frameCount_ <= 0)
        return endReached_ && queue_.empty();
    return time_ * fps_ + kTimeSlack >= frameCount_;
}

KVideoFrame* KVideoClip::getNextFrame() {
    std::unique_lock lock(manager_.lock_);
    for (;;) {
        // Settled means no further frame will come, so waiting for one would never end.
        bool settled = endReached_ && pendingSeek_ < 0 && !pendingRewind_;
        int64_t due = dueIndexLocked();
        if (!queue_.empty()) {
            KVideoFrame* front = queue_.front().get();
            if (front->index >= due)
                return front->index == due ? front : nullptr;
            // A late front is dropped only if the next frame is due or late too. With 7 due and 5,
            // 6, 8 queued, 5 goes and 6 is shown, as 8 is still ahead.
            if (queue_.size() >= 2) {
                if (queue_[1]->index > due)
                    return front;
                recycleLocked(std::move(queue_.front()));
                queue_.pop_front();
                manager_.workCv_.notify_one();
                continue;
            }
            if (settled)
                return front; // the last good frame stays up
        } else if (settled) {
            return nullptr;
        }
        // The due frame is still being decoded; the wait keeps runs repeatable.
        manager_.readyCv_.wait(lock);
    }
}

void KVideoClip::popFrame() {
    std::lock_guard lock(manager_.lock_);
    if (queue_.empty())
        return;
    recycleLocked(std::move(queue_.front()));
    queue_.pop_front();
    manager_.workCv_.notify_one();
}

void KVideoClip::restart() {
    seekToFrame(0);
}

void KVideoClip::seekToFrame(int frame) {
    std::lock_guard lock(manager_.lock_);
    seekLocked(frame);
}

void KVideoClip::setLooping(bool looping) {
    std::lock_guard lock(manager_.lock_);
    // A pending seek already sends the decoder elsewhere and needs no rewind.
    if (looping && !looping_ && endReached_ && pendingSeek_ < 0) {
        // The decoder already stopped at the end: send it round again.
        endReached_ = false;
        pendingRewind_ = true;
        manager_.workCv_.notify_one();
    }
    looping_ = looping;
}

bool KVideoClip::isLooping() const {
    std::lock_guard lock(manager_.lock_);
    return looping_;
}

void KVideoTimer::pause() {
    std::lock_guard lock(clip_.manager_.lock_);
    clip_.paused_ = true;
}

void KVideoTimer::play() {
    std::lock_guard lock(clip_.manager_.lock_);
    clip_.paused_ = false;
}

bool KVideoTimer::isPaused() const {
    std::lock_guard lock(clip_.manager_.lock_);
    return clip_.paused_;
}

void KVideoTimer::seek(double seconds) {
    std::lock_guard lock(clip_.manager_.lock_);
    auto frame = static_cast<int64_t>(std::floor(std::max(seconds, 0.0) * clip_.fps_ + kTimeSlack));
    // The cap keeps the number within int. seekLocked sets the clock to the frame's start, so the
    // exact time must be stored after it: 1.05 s at 25 fps asks for frame 26 (1.04 s), yet the
    // clock reads 1.05.
    clip_.seekLocked(static_cast<int>(std::min<int64_t>(frame, 1 << 30)));
    double duration = clip_.durationLocked();
    clip_.time_ = duration > 0 ? std::clamp(seconds, 0.0, duration) : std::max(seconds, 0.0);
}

double KVideoTimer::time() const {
    std::lock_guard lock(clip_.manager_.lock_);
    return clip_.time_;
}

void KVideoTimer::setSpeed(float speed) {
    std::lock_guard lock(clip_.manager_.lock_);
    // Applies from the next advance on; time already passed is not rescaled.
    clip_.speed_ = speed;
}

float KVideoTimer::speed() const {
    std::lock_guard lock(clip_.manager_.lock_);
    return clip_.speed_;
}
