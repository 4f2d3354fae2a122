#include "Script/Runtime/HoBlockingChain.h"

#include "Core/Resources/HoAuthorReport.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The chain of the block running on this thread; null outside any run or under one that holds
// nothing (a fresh chain).
thread_local const HoBlockingChain* tRunningChain = nullptr;

void tellLoop(const HoScriptCommand& made) {
    const std::string seconds = std::to_string(HoBlockingChain::kLongestHold / 100) + " s";
    HoAuthorReport::report(made.sourceName ? made.sourceName : "", made.line,
                           std::string(made.name()) +
                               " comes round again in a chain of blocks that has held the game for " + seconds +
                               ", so it is taken for an endless loop and from now on holds nothing: write a "
                               "clock with after_fx and a repeating fade or animation with its _fx form, and split a "
                               "longer sequence into parts that each end within " +
                               seconds + " (or write it with the _fx forms)");
}

} // namespace

HoBlockingChain HoBlockingChain::current() {
    return tRunningChain ? *tRunningChain : HoBlockingChain();
}

HoBlockingChain::Running::Running(const HoScriptClosure& closure) : saved_(tRunningChain), own_(closure.blockingChain) {
    tRunningChain = !closure.nonBlocking || own_.released() ? &own_ : nullptr;
}

HoBlockingChain::Running::Running(const HoBlockingChain& chain) : saved_(tRunningChain), own_(chain) {
    tRunningChain = &own_;
}

HoBlockingChain::Running::~Running() {
    tRunningChain = saved_;
}

bool HoBlockingChain::joinWork(HoScriptClosure* block, int64_t ticks, bool blocking) {
    const bool letGo = tRunningChain && tRunningChain->released();
    if (!block)
        return blocking && !letGo;
    // A block of work that holds nothing (an "_fx" form, a move) follows only a chain let go.
    if (blocking || letGo)
        block->blockingChain.schedule(*block, int32_t(std::clamp<int64_t>(ticks, 0, INT32_MAX)));
    return blocking && block->holdsTheGame();
}

void HoBlockingChain::schedule(HoScriptClosure& closure, int32_t ticks) {
    if (closure.nonBlocking && !released_)
        return;
    const void* statement = closure.statement ? static_cast<const void*>(closure.statement) : closure.body;
    const Seen* seen = nullptr;
    if (seen_)
        for (const Seen& entry : *seen_)
            if (entry.statement == statement)
                seen = &entry;
    const int64_t since = seen ? seen->since : held_;
    if (!seen) {
        auto grown = seen_ ? std::make_shared<std::vector<Seen>>(*seen_) : std::make_shared<std::vector<Seen>>();
        grown->push_back({statement, held_});
        seen_ = std::move(grown);
    }
    // execute_immediately on its own runs what its block makes now, in no game time: that holds
    // no one. A save's or a close's finish runs blocks in the game time they would hold in play.
    if (!HoScriptFinish::currentChain() || HoScriptFinish::makesAhead())
        held_ += std::max<int32_t>(ticks, 0);
    if (!released_ && !(seen && held_ - since > kLongestHold))
        return;
    if (!released_ && closure.statement)
        tellLoop(*closure.statement);
    released_ = true;
    closure.nonBlocking = true;
    closure.forget();
}
