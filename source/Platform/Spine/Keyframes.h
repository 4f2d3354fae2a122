#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spine {

// Key times, `channels` values per key, and how each channel moves on to the next key:
// linear, stepped (holds) or along a Bezier curve whose control points are given in
// absolute time and value.
class Keyframes {
public:
    enum class Curve : uint8_t { Linear, Stepped, Bezier };
    // The most values a key holds (a transform constraint's six mixes).
    static constexpr int kMaxChannels = 6;

    explicit Keyframes(int channels = 1) : channels_(channels) {}

    int channels() const { return channels_; }
    int count() const { return static_cast<int>(times_.size()); }
    float time(int frame) const { return times_[static_cast<size_t>(frame)]; }
    float lastTime() const { return times_.empty() ? 0.0f : times_.back(); }
    float value(int frame, int channel) const {
        return values_[static_cast<size_t>(frame * channels_ + channel)];
    }

    // Keys are added in time order; values holds `channels` numbers.
    void add(float time, const float* values);
    void setValue(int frame, int channel, float value) {
        values_[static_cast<size_t>(frame * channels_ + channel)] = value;
    }
    void setStepped(int frame) { curves_[static_cast<size_t>(frame)] = Curve::Stepped; }
    void setBezier(int frame, int channel, float cx1, float cy1, float cx2, float cy2);

    // The last key at or before `time`, or -1 before the first key.
    int frameAt(float time) const;
    // The channel's value at `time` (at least the first key's time).
    float evaluate(int channel, float time) const;
    // Every channel's value at `time` into out[channels].
    void sample(float time, float* out) const;
    // Moves from v0 at `frame` to v1 at the next key along the frame's curve for `channel`.
    float interpolate(int frame, int channel, float time, float v0, float v1) const;

private:
    int channels_;
    std::vector<float> times_;
    std::vector<float> values_;
    std::vector<Curve> curves_;
    // cx1, cy1, cx2, cy2 per frame and channel; only read for Bezier frames.
    std::vector<float> bezier_;
};

} // namespace spine
