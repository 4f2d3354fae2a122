#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The memory of objects about to go (the pools of a scene being cleared), asked of one pointer
// at a time: built once, then each question is a binary search.
class EAddressRanges {
public:
    // The bytes from begin up to (not including) end; an empty range adds nothing.
    void add(const void* begin, const void* end) {
        const auto from = reinterpret_cast<uintptr_t>(begin), to = reinterpret_cast<uintptr_t>(end);
        if (from < to)
            ranges_.emplace_back(from, to);
        sealed_ = false;
    }
    bool empty() const { return ranges_.empty(); }

    // Sorts the ranges; contains asks a sealed set (it seals one that is not).
    void seal() {
        std::sort(ranges_.begin(), ranges_.end());
        low_ = ranges_.empty() ? 0 : ranges_.front().first;
        high_ = 0;
        for (const auto& range : ranges_)
            high_ = std::max(high_, range.second);
        sealed_ = true;
    }
    bool contains(const void* pointer) const {
        if (!sealed_)
            const_cast<EAddressRanges*>(this)->seal();
        const auto at = reinterpret_cast<uintptr_t>(pointer);
        if (at < low_ || at >= high_)
            return false;
        // The last range that starts at or before the pointer; ranges never overlap.
        auto after = std::upper_bound(ranges_.begin(), ranges_.end(), std::make_pair(at, UINTPTR_MAX));
        return after != ranges_.begin() && at < std::prev(after)->second;
    }

private:
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges_;
    uintptr_t low_ = 0, high_ = 0; // the span of all ranges
    bool sealed_ = true;
};
