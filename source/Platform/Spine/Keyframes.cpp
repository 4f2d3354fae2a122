/*
 * Stores keys as flat parallel arrays and turns a time into channel values. Adding a key grows the
 * times, values, curve kinds and Bezier handles together, so one frame index fits them all.
 * Reading searches for the frame, then interpolates toward the next key; the last key's values
 * hold from then on. At least one key must exist before values are read.
 */
#include "Platform/Spine/Keyframes.h"

#include <algorithm>
#include <cmath>

namespace spine {

// Zeroed handles are stored even for linear keys, so a handle's offset follows from frame and
// channel alone.
void Keyframes::add(float time, const float* values) {
    times_.push_back(time);
    values_.insert(values_.end(), values, values + channels_);
    curves_.push_back(Curve::Linear);
    bezier_.resize(bezier_.size() + static_cast<size_t>(channels_) * 4);
}

// The curve kind belongs to the whole frame, so once one channel is set, every channel of that
// frame reads its own four handles.
void Keyframes::setBezier(int frame, int channel, float cx1, float cy1, float cx2, float cy2) {
    curves_[static_cast<size_t>(frame)] = Curve::Bezier;
    float* c = &bezier_[static_cast<size_t>((frame * channels_ + channel) * 4)];
    c[0] = cx1;
    c[1] = cy1;
    c[2] = cx2;
    c[3] = cy2;
}

int Keyframes::frameAt(float time) const {
    // With keys at 0, 1, 1, 2, time 1 finds index 3 and so gives frame 2, the later duplicate.
    auto it = std::upper_bound(times_.begin(), times_.end(), time);
    return static_cast<int>(it - times_.begin()) - 1;
}

float Keyframes::evaluate(int channel, float time) const {
    int frame = std::max(frameAt(time), 0);
    float v0 = value(frame, channel);
    if (frame + 1 >= count())
        return v0;
    return interpolate(frame, channel, time, v0, value(frame + 1, channel));
}

void Keyframes::sample(float time, float* out) const {
    int frame = std::max(frameAt(time), 0);
    bool last = frame + 1 >= count();
    for (int ch = 0; ch < channels_; ++ch) {
        float v0 = value(frame, ch);
        out[ch] = last ? v0 : interpolate(frame, ch, time, v0, value(frame + 1, ch));
    }
}

namespace {

float cubic(float p0, float p1, float p2, float p3, float s) {
    float r = 1 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

} // namespace

float Keyframes::interpolate(int frame, int channel, float time, float v0, float v1) const {
    const size_t f = static_cast<size_t>(frame);
    float t0 = times_[f], t1 = times_[f + 1];
    switch (curves_[f]) {
    case Curve::Stepped:
        return v0;
    case Curve::Linear: {
        float span = t1 - t0;
        // Two keys at the same time have no span; the later value wins.
        float p = span > 0 ? std::clamp((time - t0) / span, 0.0f, 1.0f) : 1.0f;
        return v0 + (v1 - v0) * p;
    }
    case Curve::Bezier:
        break;
    }
    const float* c = &bezier_[static_cast<size_t>((frame * channels_ + channel) * 4)];
    // These two returns also keep the division by t1 - t0 below away from zero.
    if (time <= t0)
        return v0;
    if (time >= t1)
        return v1;
    // The editor keeps the time handles inside the key span, so x(s) rises: Newton steps from
    // the linear guess, kept inside a shrinking bracket (bisecting when a step leaves it).
    float cx1 = std::clamp(c[0], t0, t1), cx2 = std::clamp(c[2], t0, t1);
    float lo = 0, hi = 1, s = (time - t0) / (t1 - t0);
    const float tolerance = (t1 - t0) * 1e-6f;
    for (int i = 0; i < 24; ++i) {
        float error = cubic(t0, cx1, cx2, t1, s) - time;
        if (std::fabs(error) <= tolerance)
            break;
        if (error < 0)
            lo = s;
        else
            hi = s;
        float r = 1 - s;
        float slope = 3 * (r * r * (cx1 - t0) + 2 * r * s * (cx2 - cx1) + s * s * (t1 - cx2));
        // A flat slope gives -1, which lies outside the bracket and forces a bisection.
        float next = slope > 0 ? s - error / slope : -1.0f;
        s = next > lo && next < hi ? next : (lo + hi) / 2;
    }
    return cubic(v0, c[1], c[3], v1, s);
}

} // namespace spine
