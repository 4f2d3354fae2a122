#pragma once

// Arrays inside arrays nest at most kMaxDepth deep in a save. Deeper means a damaged file or an
// array that holds itself: the transfer refuses it rather than recurse until the stack runs out.
class HoSaveNesting {
public:
    static constexpr int kMaxDepth = 64;

    explicit HoSaveNesting(int& depth) : depth_(depth) { ++depth_; }
    ~HoSaveNesting() { --depth_; }
    HoSaveNesting(const HoSaveNesting&) = delete;
    HoSaveNesting& operator=(const HoSaveNesting&) = delete;

    // Logs the refusal once per transfer that meets it.
    bool tooDeep() const;

private:
    int& depth_;
};
