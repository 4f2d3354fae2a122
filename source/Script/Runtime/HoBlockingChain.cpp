#include "Script/Runtime/HoBlockingChain.h"

#include "Core/Resources/HoAuthorReport.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoDepartureHold.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The chain of the block running on this thread; null outside any run or under one that holds
// nothing (a fresh chain).
thread_local HoBlockingChain* tRunningChain = nullptr;
// Under an "after_fx" block made in a blocking one (or in such a block): a chain begun now goes
// on with a sequence, not with one of the game's events (HoDepartureHold).
thread_local bool tContinues = false;

const void* statementOf(const HoScriptClosure& closure) {
    return closure.statement ? static_cast<const void*>(closure.statement) : closure.body;
}

void tellLoop(const HoScriptCommand& made) {
    const std::string seconds = std::to_string(HoBlockingChain::kLongestHold / 100) + " s";
    HoAuthorReport::report(made.sourceName ? made.sourceName : "", made.line,
                           std::string(made.name()) +
                               " comes round again in a chain of blocks that has held the game for " + seconds +
                               ", so it is taken for an endless loop and from now on holds nothing: write a "
                               "clock with after_fx and a repeating fade or animation with its _fx form, and split a "
                               "longer sequence into parts that each end within " +
                               seconds +
                               ", each part after the first started from an after_fx block (after_fx 0 { call "
                               "part_two }), which begins a chain of its own (or write it with the _fx forms)");
}

} // namespace

HoBlockingChain HoBlockingChain::current() {
    if (!tRunningChain) {
        HoBlockingChain fresh;
        fresh.continues_ = tContinues;
        return fresh;
    }
    // The block running is in the chain of whatever it makes: once, shared by all of them.
    tRunningChain->seen_.settle();
    return *tRunningChain;
}

HoBlockingChain::Running::Running(const HoScriptClosure& closure)
    : saved_(tRunningChain), savedContinues_(tContinues), own_(closure.blockingChain) {
    tRunningChain = !closure.nonBlocking || own_.released() ? &own_ : nullptr;
    tContinues = !tRunningChain && (!own_.seen_.empty() || own_.continues_);
}

HoBlockingChain::Running::Running(const HoBlockingChain& chain)
    : saved_(tRunningChain), savedContinues_(tContinues), own_(chain) {
    tRunningChain = &own_;
}

HoBlockingChain::Running::~Running() {
    tRunningChain = saved_;
    tContinues = savedContinues_;
}

bool HoBlockingChain::eventsChain() const {
    return seen_.empty() && !continues_ && !released_;
}

bool HoBlockingChain::joinWork(HoScriptClosure* block, int64_t ticks, bool blocking) {
    const bool letGo = tRunningChain && tRunningChain->released();
    // Work without a block that an event begins while a departure waits too long holds nothing.
    if (!block)
        return blocking && !letGo && !(HoDepartureHold::lettingGo() && current().eventsChain());
    // A block of work that holds nothing (an "_fx" form, a move) follows only a chain let go.
    if (blocking || letGo)
        block->blockingChain.schedule(*block, int32_t(std::clamp<int64_t>(ticks, 0, INT32_MAX)));
    return blocking && block->holdsTheGame();
}

void HoBlockingChain::wake(const HoScriptClosure& wait, const HoBlockingChain& raiser) {
    // One let go stays let go. Otherwise the block goes on with the chain of what raised the
    // signal: the time until it came was held by that chain, and a loop through it is one. When
    // nothing holding the game raised it (the player, the engine by itself), that chain is empty:
    // the wait only listened, and its block begins a chain with itself.
    if (released_)
        return;
    *this = raiser;
    const void* statement = statementOf(wait);
    if (seen_.since(statement) == HoChainStatements::kNone)
        seen_.add(statement, held_);
}

void HoBlockingChain::schedule(HoScriptClosure& closure, int32_t ticks) {
    if (closure.nonBlocking && !released_)
        return;
    // A chain the game's events begin while a departure has waited too long holds nothing.
    const bool eventLetGo = eventsChain() && HoDepartureHold::lettingGo();
    const void* statement = statementOf(closure);
    const int64_t since = seen_.since(statement);
    const bool seen = since != HoChainStatements::kNone;
    if (!seen)
        seen_.add(statement, held_);
    // execute_immediately on its own runs what its block makes now, in no game time: that holds
    // no one. A save's or a close's finish runs blocks in the game time they would hold in play.
    if (!HoScriptFinish::currentChain() || HoScriptFinish::makesAhead())
        held_ += std::max<int32_t>(ticks, 0);
    if (!released_ && !eventLetGo && !(seen && held_ - since > kLongestHold))
        return;
    if (!released_ && closure.statement)
        eventLetGo ? HoDepartureHold::tell(*closure.statement) : tellLoop(*closure.statement);
    released_ = true;
    closure.nonBlocking = true;
    closure.forget();
}
