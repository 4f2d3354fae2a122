#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace spine {

class Animation;
class Skeleton;
class SkeletonData;
struct Event;

// What the listener hears. The numbers are part of the interface.
enum class EventType { Start = 0, End = 1, Complete = 2, Event = 3 };

// Mix (cross-fade) durations per pair of animations.
class AnimationStateData {
public:
    explicit AnimationStateData(SkeletonData& data) : data_(&data) {}

    SkeletonData& skeletonData() const { return *data_; }
    // Used for pairs without their own mix.
    float defaultMix = 0;

    void setMix(const Animation* from, const Animation* to, float seconds);
    // False when either animation does not exist.
    bool setMix(std::string_view from, std::string_view to, float seconds);
    float getMix(const Animation* from, const Animation* to) const;

private:
    SkeletonData* data_;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

// One animation played on a track.
class TrackEntry {
public:
    TrackEntry(const Animation& animation, bool loop) : animation_(&animation), loop_(loop) {}

    const Animation& animation() const { return *animation_; }
    bool loop() const { return loop_; }
    // Seconds played so far (after time scaling).
    float trackTime() const { return trackTime_; }
    void setTrackTime(float seconds) { trackTime_ = seconds; }
    // The time within the animation that is shown.
    float animationTime() const;
    float timeScale = 1;
    // For a queued entry: seconds of the entry before it after which it starts.
    float delay() const { return delay_; }
    float mixDuration() const { return mixDuration_; }
    float mixTime() const { return mixTime_; }
    // The entry this one is fading in over, or null.
    const TrackEntry* mixingFrom() const { return mixingFrom_.get(); }
    const TrackEntry* next() const { return next_.get(); }

private:
    friend class AnimationState;
    float mixPercent() const { return mixDuration_ > 0 ? std::min(1.0f, mixTime_ / mixDuration_) : 1.0f; }

    const Animation* animation_;
    bool loop_;
    float trackTime_ = 0;
    float delay_ = 0;
    float mixDuration_ = 0;
    float mixTime_ = 0;
    bool fresh_ = true;
    bool ended_ = false;
    bool applied_ = false;
    std::unique_ptr<TrackEntry> mixingFrom_;
    std::unique_ptr<TrackEntry> next_;
};

// Plays animations on tracks, mixing from one to the next, and tells a listener about starts,
// ends, completed passes (with their count) and keyed events. The listener may start and stop
// animations, and even destroy the state.
class AnimationState {
public:
    using Listener = std::function<void(AnimationState& state, int track, EventType type, const Event* event,
                                        int loopCount)>;

    explicit AnimationState(AnimationStateData& data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData& data() const { return *data_; }
    float timeScale = 1;
    void* userData = nullptr;
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Replaces what the track plays (ending it), mixing from it when the pair has a mix.
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    TrackEntry* setAnimation(int track, std::string_view name, bool loop);
    // Plays after what the track plays or has queued; a delay of 0 or less counts from the end
    // of that entry's (current) pass, less the mix.
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();

    TrackEntry* getCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    void update(float seconds);
    void apply(Skeleton& skeleton);

private:
    struct Pending {
        int track;
        EventType type;
        const Event* event;
        int loopCount;
    };

    void advance(int track, TrackEntry& entry, float delta);
    void updateMixing(TrackEntry& entry, float delta);
    void begin(int track, std::unique_ptr<TrackEntry> entry);
    void applyMixed(Skeleton& skeleton, TrackEntry& entry);
    void notify(int track, EventType type, const Event* event = nullptr, int loopCount = 0);
    void drain();

    AnimationStateData* data_;
    Listener listener_;
    std::vector<std::unique_ptr<TrackEntry>> tracks_;
    std::vector<Pending> pending_;
    bool draining_ = false;
    std::vector<TrackEntry*> chain_;
    std::shared_ptr<bool> alive_;
};

} // namespace spine
