#pragma once

#include <cstdint>
#include <memory>

class HoScriptClosure;

// The run that made a closure while a finish went on: the statement of the closure that ran,
// how deep in the chain it was, and the run that made that closure. Shared by every closure
// that run made; nothing outside a finish.
struct HoScriptChain {
    uint64_t finish = 0;       // the finish it belongs to
    const void* origin = nullptr; // the statement (or body) of the closure that ran; compared, never followed
    int depth = 1;             // 1: a closure pending when the finish began ran
    std::shared_ptr<const HoScriptChain> parent;
};

// One "run what waits, at once" (a save finishing the pending blocks, a closing scene's flush,
// execute_immediately's blocks): it runs what was pending when it began and what those blocks
// chain, never the next round of a block that reschedules itself. A closure made while the
// finish runs another carries that run's chain (HoScriptClosure::chain); the finish passes by
// one whose statement is already in its chain (a timer calling itself again, directly or through
// other blocks) or that lies kMaxChainDepth runs deep: it stays pending and keeps its own time.
// So script never decides how long a finish lasts; kMaxRuns is the last guard (told once).
// A finish of what waits begun while another runs on this thread (a finished block closes a
// close-up, whose closing flushes) joins it: what the outer one passes by, the inner one passes by
// too. A finish of what it makes (execute_immediately) takes only what its own runs made, so a
// block pending from before keeps its time.
class HoScriptFinish {
public:
    static constexpr int kMaxChainDepth = 32;
    static constexpr int kMaxRuns = 10000;

    enum class Takes { WhatWaits, WhatItMakes };

    explicit HoScriptFinish(Takes takes = Takes::WhatWaits);
    ~HoScriptFinish();
    HoScriptFinish(const HoScriptFinish&) = delete;
    HoScriptFinish& operator=(const HoScriptFinish&) = delete;

    // Whether this finish runs the closure.
    bool takes(const HoScriptClosure& closure) const;
    // One run of the finish, for as long as it lives: the closures made meanwhile carry its
    // chain. Made before the closure runs (which may delete it).
    class Step {
    public:
        // A closure the finish took.
        Step(HoScriptFinish& finish, const HoScriptClosure& closure);
        // A statement's own block (execute_immediately's): the first run of a chain.
        Step(HoScriptFinish& finish, const void* statement);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        HoScriptFinish& root_;
        std::shared_ptr<const HoScriptChain> saved_;
    };
    // The finish ran kMaxRuns closures: it takes no more.
    bool spent() const { return root_->runs_ >= kMaxRuns; }

    // The chain a closure made now belongs to; null outside a finish's run.
    static std::shared_ptr<const HoScriptChain> currentChain();

private:
    // What makes two rounds of a timer the same: the statement that made them, or their body.
    static const void* originOf(const HoScriptClosure& closure);
    // The closure's chain when it belongs to this finish; null otherwise.
    std::shared_ptr<const HoScriptChain> chainOf(const HoScriptClosure& closure) const;
    // Makes the run current; gives the run it replaces.
    std::shared_ptr<const HoScriptChain> enter(const void* origin, std::shared_ptr<const HoScriptChain> parent);

    HoScriptFinish* root_;    // the outermost finish of this thread (this one when it is)
    HoScriptFinish* outer_;   // the finish that was current before this one
    Takes takes_;
    uint64_t id_ = 0;
    int runs_ = 0;
    std::shared_ptr<const HoScriptChain> running_;
};
