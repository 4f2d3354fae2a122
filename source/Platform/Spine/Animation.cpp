/*
 * Collects timelines and applies them together to a skeleton. After the last add, finish must run,
 * since duration and keys rely on what it computes.
 */
#include "Platform/Spine/Animation.h"

#include <algorithm>

namespace spine {

void Animation::add(std::unique_ptr<Timeline> timeline) {
    if (auto* events = dynamic_cast<const EventTimeline*>(timeline.get()))
        events_ = events;
    timelines_.push_back(std::move(timeline));
}

void Animation::finish() {
    duration_ = 0;
    properties_.clear();
    for (const auto& timeline : timelines_) {
        duration_ = std::max(duration_, timeline->duration());
        // The event timeline is left out of the keyed properties.
        if (timeline.get() != events_)
            properties_.push_back(timeline->propertyId());
    }
    // keys uses a binary search, which needs this order; duplicates are dropped.
    std::sort(properties_.begin(), properties_.end());
    properties_.erase(std::unique(properties_.begin(), properties_.end()), properties_.end());
}

void Animation::apply(Skeleton& skeleton, float time, float alpha) const {
    for (const auto& timeline : timelines_)
        timeline->apply(skeleton, time, alpha);
}

bool Animation::keys(uint64_t propertyId) const {
    return std::binary_search(properties_.begin(), properties_.end(), propertyId);
}

} // namespace spine
