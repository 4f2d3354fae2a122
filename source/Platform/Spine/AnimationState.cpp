/*
 * Plays animations on numbered tracks and poses a skeleton from them. A track holds its current
 * entry, which owns the entries it fades from (mixingFrom_) and those queued behind it (next_).
 * update moves time, switches to queued entries and collects notifications; apply then writes the
 * pose. Notifications wait in pending_ until drain calls the listener, so the listener may change
 * tracks or destroy the state without disturbing a loop over them.
 */
#include "Platform/Spine/AnimationState.h"

#include "Platform/Spine/Animation.h"
#include "Platform/Spine/SkeletonData.h"

#include <cmath>

namespace spine {

namespace {
// Passes walked in one update at most; a huge step or a tiny animation would otherwise spin.
constexpr long kMaxPasses = 64;
// Entries kept fading out under a new one; older ones are dropped.
constexpr int kMaxMixChain = 8;
// Track numbers from 64 up are refused, which bounds how far setAnimation can grow tracks_.
constexpr int kMaxTracks = 64;
} // namespace

void AnimationStateData::setMix(const Animation* from, const Animation* to, float seconds) {
    if (from && to)
        mixes_[{from, to}] = seconds;
}

bool AnimationStateData::setMix(std::string_view from, std::string_view to, float seconds) {
    const Animation* a = data_->findAnimation(from);
    const Animation* b = data_->findAnimation(to);
    if (!a || !b)
        return false;
    setMix(a, b, seconds);
    return true;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = mixes_.find({from, to});
    return it == mixes_.end() ? defaultMix : it->second;
}

// At track time 2.5 a looping 1-second animation shows 0.5, and one that does not loop stays at
// its end, 1.
float TrackEntry::animationTime() const {
    float duration = animation_->duration();
    if (duration <= 0)
        return trackTime_;
    if (loop_)
        return std::fmod(trackTime_, duration);
    return std::min(trackTime_, duration);
}

AnimationState::AnimationState(AnimationStateData& data) : data_(&data), alive_(std::make_shared<bool>(true)) {}

// drain and setAnimation hold their own reference to this flag, so they can still read it after a
// listener has destroyed the state.
AnimationState::~AnimationState() { *alive_ = false; }

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || track >= trackCount())
        return nullptr;
    return tracks_[static_cast<size_t>(track)].get();
}

void AnimationState::notify(int track, EventType type, const Event* event, int loopCount) {
    pending_.push_back({track, type, event, loopCount});
}

// A call made from inside a listener returns at once; the outer loop rereads the size of pending_
// and reaches the new notifications itself.
void AnimationState::drain() {
    if (draining_)
        return;
    draining_ = true;
    std::shared_ptr<bool> alive = alive_;
    // The listener may queue more (by starting animations); they are heard in order.
    for (size_t i = 0; i < pending_.size(); ++i) {
        // Copied, because the listener can add to pending_ and move its storage.
        Pending p = pending_[i];
        if (!listener_)
            continue;
        // A copy, so that a listener that replaces itself or destroys the state keeps running.
        Listener listener = listener_;
        listener(*this, p.track, p.type, p.event, p.loopCount);
        // The state is gone, so no member may be touched, not even draining_.
        if (!*alive)
            return;
    }
    pending_.clear();
    draining_ = false;
}

// Makes the entry current and keeps the old one beneath it for the fade. The track's slot must
// already exist in tracks_. End is skipped for an entry that has already reported it.
void AnimationState::begin(int track, std::unique_ptr<TrackEntry> entry) {
    std::unique_ptr<TrackEntry>& slot = tracks_[static_cast<size_t>(track)];
    if (slot) {
        if (!slot->ended_)
            notify(track, EventType::End);
        entry->mixDuration_ = data_->getMix(slot->animation_, entry->animation_);
        entry->mixTime_ = 0;
        entry->mixingFrom_ = std::move(slot);
        TrackEntry* last = entry.get();
        // At depth 8 last is the eighth older entry, and whatever it was fading from is released
        // with its own chain.
        for (int depth = 0; last->mixingFrom_; ++depth, last = last->mixingFrom_.get())
            if (depth >= kMaxMixChain) {
                last->mixingFrom_.reset();
                break;
            }
    }
    slot = std::move(entry);
    notify(track, EventType::Start);
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (!animation || track < 0 || track >= kMaxTracks)
        return nullptr;
    if (track >= trackCount())
        tracks_.resize(static_cast<size_t>(track) + 1);
    // A direct start also discards everything queued on the track.
    if (TrackEntry* current = tracks_[static_cast<size_t>(track)].get())
        current->next_.reset();
    begin(track, std::make_unique<TrackEntry>(*animation, loop));
    std::shared_ptr<bool> alive = alive_;
    drain();
    // The listener may have replaced or cleared the entry during drain, so the track is looked up
    // again instead of returning a saved pointer.
    return *alive ? getCurrent(track) : nullptr;
}

TrackEntry* AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    return setAnimation(track, data_->skeletonData().findAnimation(name), loop);
}

// On an empty track the animation starts at once and the delay is ignored. Otherwise it joins the
// end of the queue.
TrackEntry* AnimationState::addAnimation(int track, const Animation* animation, bool loop, float delay) {
    TrackEntry* last = getCurrent(track);
    if (!animation || !last)
        return setAnimation(track, animation, loop);
    bool current = true;
    while (last->next_) {
        last = last->next_.get();
        current = false;
    }
    if (delay <= 0) {
        // After the pass that is playing now (a queued entry has not started: its first pass).
        float duration = last->animation_->duration();
        float played = current ? last->trackTime_ : 0.0f;
        float end = duration;
        // A looping 2-second animation at 5 seconds is in its third pass, so end is 6; with a mix
        // of 0.5 and a delay of 0 the new entry starts at 5.5. One that does not loop and has
        // passed its end counts from the time already played.
        if (duration > 0 && last->loop_)
            end = duration * (std::floor(played / duration) + 1);
        else
            end = std::max(duration, played);
        delay = std::max(0.0f, delay + end - data_->getMix(last->animation_, animation));
    }
    last->next_ = std::make_unique<TrackEntry>(*animation, loop);
    last->next_->delay_ = delay;
    return last->next_.get();
}

void AnimationState::clearTrack(int track) {
    TrackEntry* current = getCurrent(track);
    if (!current)
        return;
    if (!current->ended_)
        notify(track, EventType::End);
    tracks_[static_cast<size_t>(track)].reset();
    drain();
}

// Empties every track before the listener hears any End. The slots stay, so trackCount does not
// shrink.
void AnimationState::clearTracks() {
    for (int track = 0; track < trackCount(); ++track) {
        TrackEntry* current = getCurrent(track);
        if (current && !current->ended_)
            notify(track, EventType::End);
        tracks_[static_cast<size_t>(track)].reset();
    }
    drain();
}

void AnimationState::updateMixing(TrackEntry& entry, float delta) {
    TrackEntry* from = entry.mixingFrom_.get();
    if (!from)
        return;
    // With a mix of 0 the time test passes immediately, but the old entry stays until apply has
    // run once. That pass moves the properties only the old entry keyed back to the setup pose.
    if (entry.mixTime_ >= entry.mixDuration_ && entry.applied_) {
        entry.mixingFrom_.reset();
        return;
    }
    updateMixing(*from, delta);
    // Fading entries only gain time here; they do not go through advance, so they fire no events
    // or completions. The mix itself runs on the state's time, without the entry's timeScale.
    from->trackTime_ += delta * from->timeScale;
    entry.mixTime_ += delta;
}

// Moves one entry forward and queues the events and completions it passed. An ended entry still
// gains time but reports nothing more.
void AnimationState::advance(int track, TrackEntry& entry, float delta) {
    const float before = entry.trackTime_;
    entry.trackTime_ += delta * entry.timeScale;
    const float after = entry.trackTime_;
    const bool fresh = entry.fresh_;
    entry.fresh_ = false;
    if (entry.ended_)
        return;
    const Animation& animation = *entry.animation_;
    const EventTimeline* events = animation.eventTimeline();
    const float duration = animation.duration();
    auto fire = [&](const Event& event) { notify(track, EventType::Event, &event); };

    if (duration <= 0) {
        if (fresh)
            notify(track, EventType::Complete, nullptr, 1);
        return;
    }
    if (!entry.loop_) {
        if (events)
            events->forEachBetween(before, after, fresh, fire);
        // Complete is sent on the step that crosses the end. The fresh test covers an entry whose
        // track time was set past the end before its first step.
        if ((before < duration || fresh) && after >= duration)
            notify(track, EventType::Complete, nullptr, 1);
        return;
    }
    // Each pass between the two times: its events, then its completion.
    double firstPass = std::floor(static_cast<double>(before) / duration);
    // For a 2-second loop going from 3.5 to 6.5 the passes are 1 to 3: 1.5 to 2 with completion 2,
    // then 0 to 2 with completion 3, then 0 to 0.5 with none.
    double lastPass = std::floor(static_cast<double>(after) / duration);
    // Drops the oldest passes, with their events and completions. Later counts stay right because
    // they come from the pass number.
    if (lastPass - firstPass > kMaxPasses)
        firstPass = lastPass - kMaxPasses;
    for (double pass = firstPass; pass <= lastPass; ++pass) {
        float start = static_cast<float>(pass * duration);
        float low = pass == firstPass ? before - start : 0.0f;
        float high = pass == lastPass ? after - start : duration;
        if (events)
            events->forEachBetween(low, high, pass != firstPass || fresh, fire);
        // The clamp keeps the conversion to int defined for very large pass numbers.
        if (pass < lastPass)
            notify(track, EventType::Complete, nullptr, static_cast<int>(std::clamp(pass + 1, -2147483647.0, 2147483647.0)));
    }
}

void AnimationState::update(float seconds) {
    const float delta = seconds * timeScale;
    for (int track = 0; track < trackCount(); ++track) {
        TrackEntry* entry = getCurrent(track);
        if (!entry)
            continue;
        updateMixing(*entry, delta);
        advance(track, *entry, delta);
        TrackEntry* next = entry->next_.get();
        // The delay is measured in the current entry's track time. With a delay of 1 and a track
        // time of 1.2, the new entry begins with a step of 0.2.
        if (next && entry->trackTime_ >= next->delay_) {
            std::unique_ptr<TrackEntry> started = std::move(entry->next_);
            float leftover = entry->trackTime_ - started->delay_;
            // Taken before the pointer is moved; the entry itself stays at the same address.
            TrackEntry& now = *started;
            begin(track, std::move(started));
            // The time past the switch already belongs to the new entry, events included.
            advance(track, now, leftover);
        } else if (!next && !entry->loop_ && !entry->ended_ && entry->trackTime_ >= entry->animation_->duration()) {
            entry->ended_ = true;
            notify(track, EventType::End);
        }
    }
    // Must stay last, as the listener may destroy the state.
    drain();
}

void AnimationState::apply(Skeleton& skeleton) {
    for (int track = 0; track < trackCount(); ++track) {
        TrackEntry* entry = getCurrent(track);
        if (!entry)
            continue;
        // Without a fade the entry is applied at full strength over whatever the skeleton already
        // holds, including the results of lower tracks.
        if (entry->mixingFrom_)
            applyMixed(skeleton, *entry);
        else
            entry->animation_->apply(skeleton, entry->animationTime(), 1.0f);
        entry->applied_ = true;
    }
}

void AnimationState::applyMixed(Skeleton& skeleton, TrackEntry& entry) {
    // Oldest first. Every property any of them keys starts from the setup pose; each entry then
    // moves the pose toward its own by its mix percent, and the properties it does not key move
    // back toward the setup pose by the same amount.
    chain_.clear();
    for (TrackEntry* e = &entry; e; e = e->mixingFrom_.get())
        chain_.push_back(e);
    std::reverse(chain_.begin(), chain_.end());
    for (TrackEntry* e : chain_)
        for (const auto& timeline : e->animation_->timelines())
            timeline->toSetup(skeleton, 1.0f);
    for (size_t k = 0; k < chain_.size(); ++k) {
        TrackEntry& e = *chain_[k];
        // The oldest entry forms the base pose at full strength, even if it was itself still
        // fading in.
        float alpha = k == 0 ? 1.0f : e.mixPercent();
        e.animation_->apply(skeleton, e.animationTime(), alpha);
        for (size_t j = 0; j < k; ++j) {
            for (const auto& timeline : chain_[j]->animation_->timelines()) {
                uint64_t id = timeline->propertyId();
                bool keyed = e.animation_->keys(id);
                // Leaves the property to the newest earlier entry that keys it. In a chain A, B,
                // C, when C is applied, a property keyed by A and B but not C moves back once, for
                // B, and not again for A.
                for (size_t m = j + 1; m < k && !keyed; ++m)
                    keyed = chain_[m]->animation_->keys(id);
                if (!keyed)
                    timeline->toSetup(skeleton, alpha);
            }
        }
        e.applied_ = true;
    }
}

} // namespace spine
