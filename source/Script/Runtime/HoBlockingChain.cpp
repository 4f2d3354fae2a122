#include "Script/Runtime/HoBlockingChain.h"

#include "Core/Resources/HoAuthorReport.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoScriptClosure.h"

#include <algorithm>
#include <string>

namespace {

// The chain of the block running on this thread; null outside any run or under one that holds
// nothing (a fresh chain).
thread_local const HoBlockingChain* tRunningChain = nullptr;

} // namespace

HoBlockingChain HoBlockingChain::current() {
    return tRunningChain ? *tRunningChain : HoBlockingChain();
}

HoBlockingChain::Running::Running(const HoScriptClosure& closure) : saved_(tRunningChain), own_(closure.blockingChain) {
    tRunningChain = !closure.nonBlocking || own_.released() ? &own_ : nullptr;
}

HoBlockingChain::Running::~Running() {
    tRunningChain = saved_;
}

void HoBlockingChain::schedule(HoScriptClosure& closure) {
    if (closure.nonBlocking && !released_)
        return;
    const void* statement = closure.statement ? static_cast<const void*>(closure.statement) : closure.body;
    const auto seen = std::find_if(recent_.begin(), recent_.end(),
                                   [statement](const Seen& entry) { return entry.statement == statement; });
    const bool again = seen != recent_.end();
    const int64_t since = again ? seen->since : held_;
    // Latest first, each statement once: its old place (or the oldest's) makes room.
    const auto last = again ? seen : recent_.end() - 1;
    std::copy_backward(recent_.begin(), last, last + 1);
    recent_[0] = {statement, since};
    // One a finish makes runs ahead, now or when the game's time catches up: it holds nothing.
    if (!released_ && closure.chain)
        return;
    held_ += std::max<int32_t>(closure.delay, 0);
    if (!released_ && !(again && held_ - since > kLongestHold))
        return;
    if (!released_ && closure.statement) {
        const HoScriptCommand& made = *closure.statement;
        HoAuthorReport::report(made.sourceName ? made.sourceName : "", made.line,
                               std::string(made.name()) + " keeps scheduling itself and has held the game for " +
                                   std::to_string(kLongestHold / 100) +
                                   " s: from now on it no longer holds it (a clock is written with " + made.name() +
                                   "_fx)");
    }
    released_ = true;
    closure.nonBlocking = true;
    closure.forget();
}
