/*
 * Decides which pending script closures a flush runs at once, and keeps the clock and chains of
 * those runs. Finishes nest per thread; a joined one uses its root's clock, counters and list of
 * blocks left, and only a root reports at its end. A closure is put to takes, then run while a
 * Step lives, and closures made meanwhile get that run's chain and time. Steps and finishes must
 * end in reverse order, since each restores what it replaced.
 */
#include "Script/Runtime/HoScriptFinish.h"

#include "Platform/System/KLog.h"
#include "Script/Runtime/HoScriptClosure.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace {

thread_local HoScriptFinish* tCurrentFinish = nullptr;
thread_local uint64_t tFinishesBegun = 0;
thread_local uint64_t tFinishesEnded = 0;

} // namespace

HoScriptFinish::HoScriptFinish(Takes takes) : root_(this), outer_(tCurrentFinish), takes_(takes) {
    // What waits joins a finish of what waits; execute_immediately joins one to share its time.
    const bool joins = outer_ && outer_->root_->takes_ == Takes::WhatWaits && takes != Takes::WhatWaitsOnce;
    // The outer finish's root is copied, so root_ points straight at the outermost one at any
    // depth of joining. Only a root gets an id, and ids start at 1, so a chain's default 0 matches
    // no root.
    if (joins)
        root_ = outer_->root_;
    else
        id_ = ++tFinishesBegun;
    tCurrentFinish = this;
}

HoScriptFinish::~HoScriptFinish() {
    tCurrentFinish = outer_;
    if (root_ != this)
        return;
    if (timed())
        ++tFinishesEnded;
    if (dropped_ > 0)
        KLog::print("Pending blocks: %d block(s) dropped, due more than %d s ahead of the game's time in a scene "
                    "that stops ticking (a place left, a close-up closed)",
                    dropped_, kHorizon / 100);
    if (left_.empty())
        return;
    // A chain counts once however many of its blocks wait.
    std::unordered_set<uint64_t> chains;
    // Blocks with chain 0 count one each: chains 0, 0, 3 and 3 give 3.
    size_t left = 0;
    for (const auto& [closure, chain] : left_)
        left += chain == 0 || chains.insert(chain).second;
    if (timed())
        KLog::print("Pending blocks: %zu chain(s) left for later, each in its time; a finish runs at most %d s of "
                    "game time ahead",
                    left, kHorizon / 100);
    else
        KLog::print("Pending blocks: %zu chain(s) left for later, each in its time; execute_immediately runs a chain "
                    "at most %d rounds",
                    left, kMaxRounds);
}

uint64_t HoScriptFinish::finishesEnded() {
    return tFinishesEnded;
}

const void* HoScriptFinish::originOf(const HoScriptClosure& closure) {
    return closure.statement ? static_cast<const void*>(closure.statement) : static_cast<const void*>(closure.body);
}

// A chain from an earlier finish carries another id and gives null, so its closure is treated as
// pending from the start, made at tick 0.
const HoScriptChain* HoScriptFinish::chainOf(const HoScriptClosure& closure) const {
    return closure.chain && closure.chain->finish == root_->id_ ? closure.chain.get() : nullptr;
}

int32_t HoScriptFinish::madeAt(const HoScriptClosure& closure) const {
    const HoScriptChain* chain = chainOf(closure);
    return chain ? chain->at : 0;
}

int HoScriptFinish::roundsOf(const void* origin, const HoScriptChain* chain) {
    // The nearest run of the same statement holds the count: a loop of a few blocks is found
    // within a few links.
    for (const HoScriptChain* link = chain; link; link = link->parent.get())
        if (link->origin == origin)
            return link->round;
    return 0;
}

// Keyed by address, so a closure refused several times is still counted once.
void HoScriptFinish::leave(const HoScriptClosure& closure, const HoScriptChain* chain) {
    root_->left_[&closure] = chain ? chain->chain : 0;
}

// Erased from left_ first, so one closure isn't reported both as left and as dropped.
void HoScriptFinish::drop(const HoScriptClosure& closure) {
    root_->left_.erase(&closure);
    ++root_->dropped_;
}

bool HoScriptFinish::takes(const HoScriptClosure& closure, int32_t due) {
    const bool taken = decide(closure, due);
    // One refused before may be due sooner now (an animation a block changed).
    if (taken && !root_->left_.empty())
        root_->left_.erase(&closure);
    return taken;
}

bool HoScriptFinish::decide(const HoScriptClosure& closure, int32_t due) {
    const HoScriptChain* chain = chainOf(closure);
    if (takes_ == Takes::WhatItMakes) {
        if (!chain || chain->chain != ownChain_)
            return false; // not its own block's: it keeps its time
    } else if (!chain) {
        // Pending when the finish began, an earlier finish's included: due by the game's time
        // now plus the horizon, it runs. One an earlier finish left was told by it.
        if (due <= kHorizon)
            return true;
        if (!closure.ahead)
            leave(closure, nullptr);
        return false;
    } else if (takes_ == Takes::WhatWaitsOnce) {
        // Refused without leave, so blocks made during such a finish don't show in its line.
        return false;
    }
    // Where rounds count, a statement at 99 runs once more and reaches 100; the next is refused,
    // as 100 < 100 is false.
    const bool within = timed() ? due <= kHorizon : roundsOf(originOf(closure), chain) < kMaxRounds;
    if (within && !spent())
        return true;
    leave(closure, chain);
    return false;
}

std::shared_ptr<const HoScriptChain> HoScriptFinish::enter(const void* origin,
                                                           std::shared_ptr<const HoScriptChain> parent, int32_t at) {
    HoScriptFinish& root = *root_;
    // Only runs with a parent count towards the limit. Testing for equality prints the line once,
    // even if the count goes past it.
    if (parent && ++root.runs_ == kMaxRuns)
        KLog::print("Pending blocks keep coming: finishing them stopped after %d runs", kMaxRuns);
    auto link = std::make_shared<HoScriptChain>();
    link->finish = root.id_;
    link->chain = parent ? parent->chain : ++root.chains_;
    link->origin = origin;
    if (timed()) {
        link->at = at;
    } else {
        // The count is read before the move below empties parent.
        link->round = roundsOf(origin, parent.get()) + 1;
        link->parent = std::move(parent);
    }
    std::shared_ptr<const HoScriptChain> saved = std::move(root.running_);
    root.running_ = std::move(link);
    return saved;
}

// The chain is passed on as a shared pointer, so it outlives the closure if the run deletes it. A
// closure with no chain of this finish begins a new one.
HoScriptFinish::Step::Step(HoScriptFinish& finish, const HoScriptClosure& closure, int32_t due)
    : root_(*finish.root_),
      saved_(finish.enter(originOf(closure), finish.chainOf(closure) ? closure.chain : nullptr, due)) {}

HoScriptFinish::Step::Step(HoScriptFinish& finish, const void* statement)
    : root_(*finish.root_), saved_(finish.enter(statement, nullptr, root_.running_ ? root_.running_->at : 0)) {
    // Kept on the finish itself, not the root, so finishes joined to one root each recognise only
    // their own chain.
    finish.ownChain_ = root_.running_->chain;
}

HoScriptFinish::Step::~Step() {
    root_.running_ = std::move(saved_);
}

std::shared_ptr<const HoScriptChain> HoScriptFinish::currentChain() {
    return tCurrentFinish ? tCurrentFinish->root_->running_ : nullptr;
}

bool HoScriptFinish::makesAhead() {
    return tCurrentFinish && tCurrentFinish->timed() && tCurrentFinish->root_->running_;
}

int32_t HoScriptFinish::delayFromNow(int32_t delay) {
    if (!makesAhead())
        return delay;
    // A run at tick 300 that schedules a block with delay 0 gives 301. The sum is 64-bit and then
    // capped, since a large delay would overflow int32_t.
    const int64_t due = int64_t(tCurrentFinish->root_->running_->at) + dueOf(delay);
    return int32_t(std::min<int64_t>(due, std::numeric_limits<int32_t>::max()));
}
