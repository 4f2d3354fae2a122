#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

class HoScriptClosure;

// The run that made a closure while a finish went on: when it ran in the finish's game time, the
// statement of the closure that ran, and (where rounds count) how many runs of that statement its
// chain holds up to here and the run that made that closure. Shared by every closure that run
// made; nothing outside a finish.
struct HoScriptChain {
    uint64_t finish = 0;          // the finish it belongs to
    uint64_t chain = 0;           // the chain's number in that finish: one per block it began with
    const void* origin = nullptr; // the statement (or body) of the closure that ran; compared, never followed
    int32_t at = 0;               // the finish's game time of the run, in ticks from its start
    int round = 1;                // runs of origin along this chain, this one included (rounds only)
    std::shared_ptr<const HoScriptChain> parent; // kept only where rounds count
};

// One "run what waits, at once": a save finishing the pending blocks, a closing scene's flush,
// execute_immediately's blocks. A finish of what waits runs the blocks in the order they would
// run in play, in game time counted from its start: a block pending at the start is due after
// its remaining delay (HoScriptClosure::delay, in ticks of 10 ms), a block made by a run at game
// time t after t + its own delay (at least a tick, as in play), a fade or an animation after what
// is left of it; equally due, first made first. One rule for every finish: it runs every block
// due within kHorizon of the game's time, whether an earlier finish made it or not, and no other.
// So a sequence ends, a timer or a clock is never more than kHorizon ahead of the game's time (a
// second finish a while after the first moves it by that while at most), and a block of no delay
// that schedules itself is bound by the horizon too (a tick a round). A closure made by a run is
// stored with the delay it has in play counted from now (t + its delay) and marked
// HoScriptClosure::ahead; a blocking one holds the game until it runs, as in play. kMaxRuns
// blocks made meanwhile is the last guard (a block that schedules two of itself). One plain line
// per finish tells how many chains it left pending (not those an earlier finish left and told),
// one how many blocks it dropped (drop: a place left, a close-up closed), the kMaxRuns line at
// most once.
// A finish of what waits begun while another runs on this thread (a finished block closes a
// close-up, whose closing flushes) joins it: one game time, one bound, one line. A finish of what
// waits once (the hud's leave: the hud goes on ticking) runs what was pending and due within the
// horizon, and nothing it schedules. A finish of what it makes (execute_immediately) takes only
// what its own block made, first made first, so a block pending from before keeps its time:
// inside a finish of what waits it shares that finish's game time and horizon; on its own it has
// no game time and cuts a chain whose own block ran kMaxRounds times along it instead.
class HoScriptFinish {
public:
    static constexpr int32_t kHorizon = 1000; // ticks: 10 s of game time
    static constexpr int kMaxRounds = 100;
    static constexpr int kMaxRuns = 10000;

    enum class Takes { WhatWaits, WhatItMakes, WhatWaitsOnce };

    explicit HoScriptFinish(Takes takes = Takes::WhatWaits);
    ~HoScriptFinish();
    HoScriptFinish(const HoScriptFinish&) = delete;
    HoScriptFinish& operator=(const HoScriptFinish&) = delete;

    // The tick, counted from a finish's start, at which a delayed closure runs in play.
    static int32_t dueOf(int32_t delay) { return delay > 1 ? delay : 1; }
    // The finish's game time when the closure was made: 0 for one it did not make.
    int32_t madeAt(const HoScriptClosure& closure) const;
    // Whether this finish runs the closure, due at that tick, now; one it leaves is counted for
    // the finish's line.
    bool takes(const HoScriptClosure& closure, int32_t due);
    // The closure is deleted unrun, with the scene that stops ticking: counted for the line.
    void drop(const HoScriptClosure& closure);
    // One run of the finish, for as long as it lives: the finish's game time is the run's, and
    // the closures made meanwhile carry its chain. Made before the closure runs (which may
    // delete it).
    class Step {
    public:
        // A closure the finish took, due at that tick.
        Step(HoScriptFinish& finish, const HoScriptClosure& closure, int32_t due);
        // A statement's own block (execute_immediately's): the first run of a chain, now.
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
    // Whether a closure made now is left ahead of its time when not run (a run of a finish that
    // keeps game time).
    static bool makesAhead();
    // The delay a block scheduled now with that delay has: inside such a run, counted from now
    // (the run's game time plus the delay), so that it keeps its time in play.
    static int32_t delayFromNow(int32_t delay);
    // Outermost finishes of what waits (every kind but execute_immediately on its own) ended on
    // this thread so far.
    static uint64_t finishesEnded();

private:
    // What makes two rounds of a chain the same: the statement that made them, or their body.
    static const void* originOf(const HoScriptClosure& closure);
    // The closure's chain when it belongs to this finish; null otherwise.
    const HoScriptChain* chainOf(const HoScriptClosure& closure) const;
    // Runs of origin along chain (0: none).
    static int roundsOf(const void* origin, const HoScriptChain* chain);
    // Whether the finish keeps game time (every kind but execute_immediately on its own).
    bool timed() const { return root_->takes_ != Takes::WhatItMakes; }
    // Makes the run current; gives the run it replaces.
    std::shared_ptr<const HoScriptChain> enter(const void* origin, std::shared_ptr<const HoScriptChain> parent,
                                               int32_t at);
    // takes, before the closure's count is put right.
    bool decide(const HoScriptClosure& closure, int32_t due);
    // Counts a chain (or a block pending from the start) the finish leaves.
    void leave(const HoScriptClosure& closure, const HoScriptChain* chain);

    HoScriptFinish* root_;    // the outermost finish of this thread it joined (this one when none)
    HoScriptFinish* outer_;   // the finish that was current before this one
    Takes takes_;
    uint64_t id_ = 0;
    uint64_t chains_ = 0;     // chains begun
    uint64_t ownChain_ = 0;   // execute_immediately's: the chain its block began
    int runs_ = 0;            // blocks made meanwhile that ran
    // The blocks the finish left pending (compared, never followed), with their chain: 0 for a
    // block pending from the start.
    std::unordered_map<const void*, uint64_t> left_;
    int dropped_ = 0;
    std::shared_ptr<const HoScriptChain> running_;
};
