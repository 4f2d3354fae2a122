#pragma once

#include "Script/Runtime/HoScriptFinish.h"

#include <array>
#include <cstdint>

class HoScriptClosure;

// The blocks that hold the game ("after", not the "_fx" forms) leading to a closure in play,
// each made while the one before it ran. Such a sequence holds input, departures and the task
// it belongs to until it ends, as it should; but a block that keeps scheduling itself this way
// (a clock written with "after" rather than "after_fx") would hold them for ever. So a blocking
// block whose statement comes round again along its chain, once the chain has held the game for
// longer than kLongestHold since that statement's first block, is taken for a clock: told once at
// its line, and from then on it and whatever its chain makes run in their time without holding
// anything, as "after_fx" blocks do. A sequence that ends within kLongestHold is none, whatever
// held the game before it.
class HoBlockingChain {
public:
    // Game time every sequence a game writes fits in: as far as a finish runs ahead.
    static constexpr int64_t kLongestHold = HoScriptFinish::kHorizon;
    // A loop of up to this many statements is seen coming round again.
    static constexpr int kRecent = 4;

    // The chain of a closure made now: that of the block running, when it holds the game or was
    // let go; a new one otherwise (outside any block, or under an "after_fx" block).
    static HoBlockingChain current();

    // While a closure runs, the closures made meanwhile follow its chain.
    class Running;

    // The closure joins the delayed list with its delay: its chain has held the game that much
    // longer by its run. A clock (see above) is let go here: it no longer blocks, nor holds its task.
    void schedule(HoScriptClosure& closure);
    // The chain was taken for a clock: what it makes holds nothing.
    bool released() const { return released_; }

private:
    // A statement of the chain's last blocks (compared, never followed), with the ticks the chain
    // had held the game when its first block along the chain was made.
    struct Seen {
        const void* statement = nullptr;
        int64_t since = 0;
    };

    int64_t held_ = 0; // ticks the chain holds the game until the closure runs
    std::array<Seen, kRecent> recent_{}; // latest first
    bool released_ = false;
};

// A copy of the running closure's chain, as the run may delete the closure.
class HoBlockingChain::Running {
public:
    explicit Running(const HoScriptClosure& closure);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    const HoBlockingChain* saved_;
    HoBlockingChain own_;
};
