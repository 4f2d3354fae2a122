#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class HoScriptClosure;

// The run that made a closure while a finish went on: the statement of the closure that ran,
// how many runs of that statement its chain holds up to here, and the run that made that
// closure. Shared by every closure that run made; nothing outside a finish.
struct HoScriptChain {
    uint64_t finish = 0;          // the finish it belongs to
    uint64_t chain = 0;           // the chain's number in that finish: one per block it began with
    const void* origin = nullptr; // the statement (or body) of the closure that ran; compared, never followed
    int round = 1;                // runs of origin along this chain, this one included
    std::shared_ptr<const HoScriptChain> parent;
};

// One "run what waits, at once" (a save finishing the pending blocks, a closing scene's flush,
// execute_immediately's blocks): it runs what was pending when it began and everything those
// blocks schedule, a block's own next round included, until nothing is left. A closure made
// while the finish runs another carries that run's chain (HoScriptClosure::chain), so the finish
// can tell how often a block already ran along it. Only what never ends is bounded: a block
// whose statement already ran kMaxRounds times along its own chain (a clock) is cut there, its
// next round stays pending with its own time, and one log line says so per chain and finish.
// kMaxRuns blocks made meanwhile is the last guard (a block that schedules two of itself),
// told once; blocks pending when the finish began always run.
// A finish of what waits begun while another runs on this thread (a finished block closes a
// close-up, whose closing flushes) joins it, so its bounds are the outer one's. A finish of what
// it makes (execute_immediately) takes only what its own runs made, so a block pending from
// before keeps its time. A finish of what waits once (the hud's leave: the hud goes on ticking)
// runs what was pending and nothing it schedules.
class HoScriptFinish {
public:
    static constexpr int kMaxRounds = 100;
    static constexpr int kMaxRuns = 10000;

    enum class Takes { WhatWaits, WhatItMakes, WhatWaitsOnce };

    explicit HoScriptFinish(Takes takes = Takes::WhatWaits);
    ~HoScriptFinish();
    HoScriptFinish(const HoScriptFinish&) = delete;
    HoScriptFinish& operator=(const HoScriptFinish&) = delete;

    // Whether this finish runs the closure now; a chain cut here is told (once).
    bool takes(const HoScriptClosure& closure);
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
    // The finish ran kMaxRuns blocks made meanwhile: it takes no more of those.
    bool spent() const { return root_->runs_ >= kMaxRuns; }

    // The chain a closure made now belongs to; null outside a finish's run.
    static std::shared_ptr<const HoScriptChain> currentChain();

private:
    // What makes two rounds of a timer the same: the statement that made them, or their body.
    static const void* originOf(const HoScriptClosure& closure);
    // The closure's chain when it belongs to this finish; null otherwise.
    const HoScriptChain* chainOf(const HoScriptClosure& closure) const;
    // Runs of origin along chain (0: none).
    static int roundsOf(const void* origin, const HoScriptChain* chain);
    // Makes the run current; gives the run it replaces.
    std::shared_ptr<const HoScriptChain> enter(const void* origin, std::shared_ptr<const HoScriptChain> parent);

    HoScriptFinish* root_;    // the outermost finish of this thread it joined (this one when none)
    HoScriptFinish* outer_;   // the finish that was current before this one
    Takes takes_;
    uint64_t id_ = 0;
    uint64_t chains_ = 0;     // chains begun
    int runs_ = 0;            // blocks made meanwhile that ran
    std::vector<uint64_t> toldCuts_; // chains whose cut was told
    std::shared_ptr<const HoScriptChain> running_;
};
