#pragma once

// Counts nested function calls and closure runs on this thread, so endless recursion in a
// script is reported instead of overflowing the stack.
class HoScriptCallDepth {
public:
    static constexpr int kLimit = 200;

    HoScriptCallDepth();
    ~HoScriptCallDepth();
    HoScriptCallDepth(const HoScriptCallDepth&) = delete;
    HoScriptCallDepth& operator=(const HoScriptCallDepth&) = delete;

    // False when this level is past the limit: the caller reports and skips the call.
    bool allowed() const { return allowed_; }

private:
    bool allowed_;
};
