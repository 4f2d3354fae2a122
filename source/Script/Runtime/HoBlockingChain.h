#pragma once

#include "Script/Runtime/HoChainStatements.h"

#include <cstdint>

class HoScriptClosure;

// The blocks that hold the game ("after", "wait", a blocking fade's, animation's or effect's block;
// not the "_fx" forms) leading to a closure, each made while the one before it ran, or by an "on"
// block of a signal such a run raised. One rule for a "wait", wherever it runs (the tick's wait
// step, the waits on a closing close-up's signals, a close ended early): it goes on with the
// chain of what raised its signal, the block that ran "signal", or the block whose "open" or
// "close" made the engine raise "open", "opened", "close" or "closed" (HoMiniScenes keeps it with
// the close-up, the fade's time added); it begins a chain of its own when the player (a click,
// Back, Escape) or the engine by itself (a departure, the window's close, a save, a fade's end
// nobody's block asked) raised it: the player's time is no link of a loop. Such a sequence holds
// input, departures and the task it belongs to until it ends, as it should; but a loop of them (a
// clock written with "after" rather than "after_fx", a ring of functions, a signal whose block
// raises it again, a wait whose block opens and closes a close-up that rings it again) would
// hold them for ever. So a blocking block whose statement comes round again along its chain,
// however many statements the loop holds, once the chain has held the game for longer than
// kLongestHold since that statement's first block, is taken for a loop: told once at its line, and
// from then on it and whatever its chain makes run in their time without holding anything, as
// "after_fx" blocks do. A sequence that ends within kLongestHold and begins a chain of its own
// (made outside any blocking block: by a click, an "on enter", an "after_fx" block) is none,
// whatever held the game before.
//
// The time held is game time: each block's own delay (at least a tick, as in play), the ticks a
// "wait" or an "after_animate" waited, a signal's delay, a fade's or an effect's duration. A finish
// (a save) that runs blocks ahead counts their delays as play would, so a save neither resets nor
// shortens it.
class HoBlockingChain {
public:
    // Game time no sequence a game writes holds the game for (a 15 s crane, a 25 s one fit), and
    // the longest a loop holds it before it is let go: 30 s.
    static constexpr int64_t kLongestHold = 3000; // ticks

    // The chain of a closure made now: that of the block running, when it holds the game or was
    // let go; a new one otherwise (outside any block, or under an "after_fx" block).
    static HoBlockingChain current();

    // While a closure (or a signal's "on" block) runs, the closures made meanwhile follow its chain.
    class Running;

    // The closure joins the delayed list (holding the game that many ticks until it runs) or the
    // waiting list (ticks 0: what it waits is counted by hold). A loop (see above) is let go here:
    // the closure no longer blocks, nor holds its task.
    void schedule(HoScriptClosure& closure, int32_t ticks);
    // The chain held the game that many ticks more (a wait that waited, a signal's delay).
    void hold(int32_t ticks) { held_ += ticks; }
    // The signal the waiting closure waits for fired; raiser is the chain of the run that raised
    // it (empty when no blocking block did: see above), which the wait's block goes on with.
    void wake(const HoScriptClosure& wait, const HoBlockingChain& raiser);
    // The block of an element's or an effect's work (a fade, an animation, a ghost) that holds
    // the game for that many ticks when blocking, made now: it joins the chain of the block
    // running as schedule does. Whether the work holds the game: not when it is not blocking,
    // nor when its block was let go as a loop, nor when a chain let go made it (with or without
    // a block). The element or the effect then runs as its "_fx" form.
    static bool joinWork(HoScriptClosure* block, int64_t ticks, bool blocking);
    // The chain was taken for a loop: what it makes holds nothing.
    bool released() const { return released_; }
    // Begun by one of the game's events (a click, an "on" block of a signal the engine raised, a
    // callback), not by a blocking block nor by an "after_fx" block made in one: a departure that
    // such chains hold too long lets them go (HoDepartureHold).
    bool eventsChain() const;

private:
    int64_t held_ = 0; // ticks the chain holds the game until the closure runs
    // Each distinct statement once, so it grows no further than the chain's statements; shared
    // along the chain, so a block costs the same whatever came before it.
    HoChainStatements seen_;
    bool released_ = false;
    bool continues_ = false; // begun under an "after_fx" block a blocking one made
};

// A copy of the running closure's chain, as the run may delete the closure.
class HoBlockingChain::Running {
public:
    explicit Running(const HoScriptClosure& closure);
    // A signal's "on" block: the chain of the run that raised the signal.
    explicit Running(const HoBlockingChain& chain);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    HoBlockingChain* saved_;
    bool savedContinues_;
    HoBlockingChain own_;
};
