#pragma once

#include "Platform/Spine/Timelines.h"

#include <memory>
#include <string>
#include <vector>

namespace spine {

class Skeleton;

// A named set of timelines.
class Animation {
public:
    explicit Animation(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    float duration() const { return duration_; }
    const std::vector<std::unique_ptr<Timeline>>& timelines() const { return timelines_; }
    const EventTimeline* eventTimeline() const { return events_; }

    void add(std::unique_ptr<Timeline> timeline);
    // Called once every timeline is in: settles the duration and the keyed properties.
    void finish();

    // Poses the skeleton at `time` (already wrapped into the animation for loops).
    void apply(Skeleton& skeleton, float time, float alpha) const;
    bool keys(uint64_t propertyId) const;

private:
    std::string name_;
    float duration_ = 0;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    const EventTimeline* events_ = nullptr;
    std::vector<uint64_t> properties_;
};

} // namespace spine
