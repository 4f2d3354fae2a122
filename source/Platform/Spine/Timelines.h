#pragma once

#include "Platform/Spine/Keyframes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace spine {

class Attachment;
class Skeleton;
class VertexAttachment;
struct EventData;

// A keyed event as it fires: the event's data with the values of its key.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

// Poses one property of a skeleton over time. apply() with alpha 1 sets the keyed value,
// with less moves the current value that part of the way; before the first key the value is
// the setup value.
class Timeline {
public:
    explicit Timeline(uint64_t propertyId) : propertyId_(propertyId) {}
    virtual ~Timeline() = default;

    virtual void apply(Skeleton& skeleton, float time, float alpha) const = 0;
    // Moves the property toward its setup value (alpha 1: sets it).
    virtual void toSetup(Skeleton& skeleton, float alpha) const = 0;
    virtual float duration() const = 0;

    // Two timelines with the same id pose the same thing.
    uint64_t propertyId() const { return propertyId_; }

private:
    uint64_t propertyId_;
};

// A timeline of numeric keys (up to four channels) that set a property from its values.
class ValueTimeline : public Timeline {
public:
    ValueTimeline(uint64_t propertyId, int channels) : Timeline(propertyId), keys(channels) {}

    Keyframes keys;

    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void toSetup(Skeleton& skeleton, float alpha) const override;
    float duration() const override { return keys.lastTime(); }

protected:
    // The values that stand for the setup pose.
    virtual void setupValues(const Skeleton& skeleton, float* out) const = 0;
    virtual void setTo(Skeleton& skeleton, const float* values, float alpha) const = 0;
};

enum class BoneProperty : uint8_t { Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY };

class BoneTimeline : public ValueTimeline {
public:
    BoneTimeline(BoneProperty property, int boneIndex);
    static int channelsOf(BoneProperty property);
    BoneProperty property() const { return property_; }

private:
    void setupValues(const Skeleton& skeleton, float* out) const override;
    void setTo(Skeleton& skeleton, const float* values, float alpha) const override;
    BoneProperty property_;
    int bone_;
};

// Slot colour keys; `channels` 4 (red, green, blue, alpha), 3 (red, green, blue) or 1 (alpha).
class ColorTimeline : public ValueTimeline {
public:
    ColorTimeline(int slotIndex, int channels);

private:
    void setupValues(const Skeleton& skeleton, float* out) const override;
    void setTo(Skeleton& skeleton, const float* values, float alpha) const override;
    int slot_;
};

class AttachmentTimeline : public Timeline {
public:
    explicit AttachmentTimeline(int slotIndex);

    // An empty name clears the slot.
    void add(float time, std::string name);

    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void toSetup(Skeleton& skeleton, float alpha) const override;
    float duration() const override { return times_.empty() ? 0.0f : times_.back(); }

private:
    int slot_;
    std::vector<float> times_;
    std::vector<std::string> names_;
};

// Offsets of an attachment's vertices; `keys` carries only the curves.
class DeformTimeline : public Timeline {
public:
    DeformTimeline(int slotIndex, const VertexAttachment& attachment);

    Keyframes keys;
    void add(float time, std::vector<float> offsets);

    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void toSetup(Skeleton& skeleton, float alpha) const override;
    float duration() const override { return keys.lastTime(); }

private:
    int slot_;
    const VertexAttachment* attachment_;
    std::vector<std::vector<float>> offsets_;
};

class DrawOrderTimeline : public Timeline {
public:
    DrawOrderTimeline();

    // `order` lists slot indices back to front; empty means the setup order.
    void add(float time, std::vector<int> order);

    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void toSetup(Skeleton& skeleton, float alpha) const override;
    float duration() const override { return times_.empty() ? 0.0f : times_.back(); }

private:
    std::vector<float> times_;
    std::vector<std::vector<int>> orders_;
};

// Poses nothing; the animation state reads the keyed events from it.
class EventTimeline : public Timeline {
public:
    EventTimeline();

    void add(Event event) { events_.push_back(std::move(event)); }
    const std::vector<Event>& events() const { return events_; }
    // Events keyed after `after` (or at it, when `inclusive`) up to and at `upTo`.
    template <typename F> void forEachBetween(float after, float upTo, bool inclusive, F&& f) const {
        for (const Event& event : events_)
            if ((event.time > after || (inclusive && event.time == after)) && event.time <= upTo)
                f(event);
    }

    void apply(Skeleton&, float, float) const override {}
    void toSetup(Skeleton&, float) const override {}
    float duration() const override { return events_.empty() ? 0.0f : events_.back().time; }

private:
    std::vector<Event> events_;
};

enum class SequenceMode { Hold, Once, Loop, PingPong, OnceReverse, LoopReverse, PingPongReverse };

// Keys that choose the frame a slot shows of its attachment's sequence: from the key's index,
// held or stepping every `delay` seconds in the key's mode.
class SequenceTimeline : public Timeline {
public:
    struct Key {
        float time = 0;
        SequenceMode mode = SequenceMode::Hold;
        int index = 0;
        float delay = 0;
    };
    SequenceTimeline(int slotIndex, const Attachment& attachment, int frameCount);
    void add(const Key& key) { keys_.push_back(key); }

    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void toSetup(Skeleton& skeleton, float alpha) const override;
    float duration() const override { return keys_.empty() ? 0.0f : keys_.back().time; }

private:
    bool showsAttachment(const Skeleton& skeleton) const;
    int slot_;
    const Attachment* attachment_;
    int frameCount_;
    std::vector<Key> keys_;
};

// Keys of an IK constraint: mix and softness move between keys; the bend direction, compress
// and stretch switches hold from their key.
class IkConstraintTimeline : public ValueTimeline {
public:
    struct Switches {
        int bendDirection = 1;
        bool compress = false, stretch = false;
    };
    explicit IkConstraintTimeline(int constraintIndex);
    void add(float time, float mix, float softness, const Switches& switches);

    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void toSetup(Skeleton& skeleton, float alpha) const override;

private:
    void setupValues(const Skeleton& skeleton, float* out) const override;
    void setTo(Skeleton& skeleton, const float* values, float alpha) const override;
    int constraint_;
    std::vector<Switches> switches_;
};

// Keys of a transform constraint's six mixes: rotate, x, y, scale x, scale y, shear y.
class TransformConstraintTimeline : public ValueTimeline {
public:
    explicit TransformConstraintTimeline(int constraintIndex);

private:
    void setupValues(const Skeleton& skeleton, float* out) const override;
    void setTo(Skeleton& skeleton, const float* values, float alpha) const override;
    int constraint_;
};

// Keys of a path constraint: its position, its spacing, or its rotate, x and y mixes.
class PathConstraintTimeline : public ValueTimeline {
public:
    enum Property { Position, Spacing, Mix };
    PathConstraintTimeline(Property property, int constraintIndex);

private:
    void setupValues(const Skeleton& skeleton, float* out) const override;
    void setTo(Skeleton& skeleton, const float* values, float alpha) const override;
    Property property_;
    int constraint_;
};

} // namespace spine
