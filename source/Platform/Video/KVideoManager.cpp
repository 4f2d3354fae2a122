/*
 * Decodes ahead for a set of clips on one worker thread, which puts finished frames into each
 * clip's queue. A single mutex guards the clip list and the clips' shared state; workOn releases
 * it while it seeks or decodes and sets busy_ so that destroyClip waits for it. Seeks and rewinds
 * are left as pending requests in the clip, and a result from an outdated generation is discarded.
 * workCv_ wakes the worker, and readyCv_ tells waiting threads that a unit of work is over.
 */
#include "Platform/Video/KVideoManager.h"

#include "Platform/System/KLog.h"
#include "Platform/Video/KVideoDataSource.h"
#include "Platform/Video/KVideoDecoder.h"

#include <algorithm>
#include <string>

KVideoManager::KVideoManager() {
    worker_ = std::thread([this] { workerMain(); });
}

KVideoManager::~KVideoManager() {
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between its
        // test of stopping_ and its wait. The join has to come before clips_ is cleared, because
        // the worker may be using a clip without the lock.
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    workCv_.notify_all();
    worker_.join();
    clips_.clear();
}

KVideoClip* KVideoManager::createClip(std::unique_ptr<KVideoDataSource> source, KVideoOutputMode mode,
                                      int precachedFrames) {
    if (!source)
        return nullptr;
    std::string why;
    // The headers are read before the lock is taken, so a slow source holds up neither update nor
    // the worker.
    std::unique_ptr<KVideoDecoder> decoder = KVideoDecoder::open(*source, why);
    if (!decoder) {
        KLog::print("Video: '%s' holds no clip that can be played%s%s", source->description().c_str(),
                    why.empty() ? "" : ": ", why.c_str());
        return nullptr;
    }
    std::lock_guard lock(lock_);
    // A request of 0 or less takes the default: with 4 frames the clip gets a capacity of 5.
    int precached = precachedFrames > 0 ? precachedFrames : defaultPrecached_;
    // One slot more than asked: the frame on show stays queued while the next one decodes.
    clips_.push_back(std::unique_ptr<KVideoClip>(
        new KVideoClip(*this, std::move(source), std::move(decoder), mode, precached + 1)));
    workCv_.notify_one();
    return clips_.back().get();
}

void KVideoManager::destroyClip(KVideoClip* clip) {
    if (!clip)
        return;
    std::unique_ptr<KVideoClip> owned;
    {
        std::unique_lock lock(lock_);
        auto it = std::find_if(clips_.begin(), clips_.end(), [clip](const auto& c) { return c.get() == clip; });
        if (it == clips_.end())
            return;
        // Set before the wait, which releases the lock: pickWorkLocked passes over removed clips,
        // so the worker cannot take this one up again once busy_ clears.
        clip->removed_ = true;
        readyCv_.wait(lock, [clip] { return !clip->busy_; });
        owned = std::move(*it);
        clips_.erase(it);
    }
    // The decoder and its source close outside the lock.
}

void KVideoManager::setDefaultPrecachedFrames(int frames) {
    std::lock_guard lock(lock_);
    defaultPrecached_ = std::max(frames, 1);
}

int KVideoManager::defaultPrecachedFrames() const {
    std::lock_guard lock(lock_);
    return defaultPrecached_;
}

void KVideoManager::update(double seconds) {
    std::lock_guard lock(lock_);
    for (auto& clip : clips_)
        clip->advanceLocked(seconds);
}

size_t KVideoManager::clipCount() const {
    std::lock_guard lock(lock_);
    return clips_.size();
}

void KVideoManager::workerMain() {
    std::unique_lock lock(lock_);
    while (!stopping_) {
        KVideoClip* clip = pickWorkLocked();
        if (clip)
            workOn(*clip, lock);
        else
            workCv_.wait(lock);
    }
}

KVideoClip* KVideoManager::pickWorkLocked() {
    // Round robin, so one long clip never starves the others.
    for (size_t i = 0; i < clips_.size(); ++i) {
        KVideoClip* clip = clips_[(nextClip_ + i) % clips_.size()].get();
        // A pending seek or rewind counts as work even with a full queue or after the end; plain
        // decoding stops once the queue holds capacity_ frames.
        bool wants = clip->pendingSeek_ >= 0 || clip->pendingRewind_ ||
                     (!clip->endReached_ && clip->queue_.size() < clip->capacity_);
        if (wants && !clip->removed_) {
            // With three clips and nextClip_ at 1 the order is 1, 2, 0; taking clip 2 sets
            // nextClip_ back to 0. The modulo also copes with a nextClip_ left too high by a
            // removed clip.
            nextClip_ = (nextClip_ + i + 1) % clips_.size();
            return clip;
        }
    }
    return nullptr;
}

// One unit of work on one clip: a reposition, or one decoded frame. The decoding happens
// without the lock; its result is dropped when the game moved the clip meanwhile.
void KVideoManager::workOn(KVideoClip& clip, std::unique_lock<std::mutex>& lock) {
    enum class Outcome { Moved, Frame, Skipped, Rewound, End };
    clip.busy_ = true;
    // These copies are what the unlocked part works from, as the clip's own fields may change
    // meanwhile. The generation is compared again after relocking.
    const int64_t generation = clip.generation_;
    const int seekTo = clip.pendingSeek_;
    const bool rewind = clip.pendingRewind_;
    const bool looping = clip.looping_;
    // Cleared before unlocking, so that a request made during the decoding stays pending for the
    // next turn.
    clip.pendingSeek_ = -1;
    clip.pendingRewind_ = false;
    std::unique_ptr<KVideoFrame> frame;
    if (!clip.spare_.empty()) {
        frame = std::move(clip.spare_.back());
        clip.spare_.pop_back();
    }
    lock.unlock();

    KVideoDecoder& decoder = *clip.decoder_;
    Outcome outcome = Outcome::End;
    int number = -1;
    int lastOfLap = -1;
    if (seekTo >= 0 || rewind) {
        // A rewind without a seek has seekTo at -1, which becomes frame 0.
        clip.skipUntil_ = std::max(seekTo, 0);
        clip.lapFrames_ = 0;
        if (decoder.seekToFrame(clip.skipUntil_))
            outcome = rewind ? Outcome::Rewound : Outcome::Moved;
    } else if ((number = decoder.decodeFrame()) >= 0) {
        ++clip.lapFrames_;
        outcome = Outcome::Skipped;
        // A seek may land early: if it lands on 240 for frame 250, frames 240 to 249 are decoded
        // and skipped one per call, which gives other clips their turn in between.
        if (number >= clip.skipUntil_) {
            if (!frame)
                frame = std::make_unique<KVideoFrame>();
            KVideoPicture picture;
            if (decoder.picture(picture))
                convertVideoPicture(picture, clip.mode_, *frame);
            else
                frame->pixels.clear();
            outcome = Outcome::Frame;
        }
    } else if (clip.lapFrames_ > 0) {
        // Reached only if this pass gave at least one frame. Without that condition a looping clip
        // that decodes nothing would rewind forever.
        lastOfLap = clip.lastDecoded_;
        if (looping && decoder.seekToFrame(0)) {
            clip.skipUntil_ = 0;
            clip.lapFrames_ = 0;
            outcome = Outcome::Rewound;
        }
    }
    if (number >= 0)
        clip.lastDecoded_ = number;
    else if (outcome != Outcome::End)
        clip.lastDecoded_ = -1;

    lock.lock();
    clip.busy_ = false;
    readyCv_.notify_all();
    if (clip.removed_ || generation != clip.generation_) {
        clip.recycleLocked(std::move(frame));
        return;
    }
    // The end of a pass tells the true length (a cut file ends early).
    if (lastOfLap >= 0)
        clip.frameCount_ = lastOfLap + 1;
    switch (outcome) {
    case Outcome::Frame:
        frame->number = number;
        // The index keeps rising across loops: frame 5 with workerLap_ at 2 in a clip of 100
        // frames gets 205.
        frame->index = static_cast<int64_t>(clip.workerLap_) * clip.frameCount_ + number;
        clip.queue_.push_back(std::move(frame));
        return;
    case Outcome::Rewound:
        ++clip.workerLap_;
        break;
    case Outcome::End:
        clip.endReached_ = true;
        break;
    case Outcome::Moved:
    case Outcome::Skipped:
        break;
    }
    clip.recycleLocked(std::move(frame));
}
