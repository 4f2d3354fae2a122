/*
 * Raises script signals at once or after a delay, parks blocks until a signal comes, cancels
 * delays and runs blocks for fired signals. The commands meet in the signal object: raising stores
 * the current blocking chain there, and the reacting block runs under it. Without a signal as
 * first parameter they do nothing.
 */
#include "Game/Commands/Flow/HoSignalCommands.h"

#include "Game/Commands/HoCommandArguments.h"
#include "Script/Runtime/HoScriptSignal.h"

using namespace HoCommandArguments;

namespace {

HoScriptSignal* signalArgument(HoScriptContext& context, const HoScriptCommand& command) {
    const EValue* value = read(context, command, 0);
    return value ? value->asSignal() : nullptr;
}

} // namespace

namespace HoSignalCommands {

void cmdSignal(HoScriptContext& context, HoScriptCommand& command) {
    HoScriptSignal* signal = signalArgument(context, command);
    if (!signal)
        return;
    // Scaled by 100 and rounded: 1.5 gives 150 ticks. A missing delay counts as 0 and, like a
    // negative one, sets pending instead of a countdown.
    const int ticks = roundedInt(numberOr(read(context, command, 1), 0) * 100);
    signal->chain = HoBlockingChain::current();
    signal->chain.hold(ticks > 0 ? ticks : 0);
    if (ticks <= 0)
        signal->pending = 1;
    else
        signal->delay = ticks;
}

void cmdWait(HoScriptContext& context, HoScriptCommand& command) {
    HoScriptSignal* signal = signalArgument(context, command);
    if (!signal)
        return;
    // It holds the game until the signal comes, whether a finish's run made it or not; its block
    // does, unless it was let go as a loop (addWaitingClosure).
    if (HoScriptClosure* closure = command.makeClosure(context, 1, false))
        context.addWaitingClosure(closure, signal);
    else
        signal->waited = 1;
}

// Clears only the countdown; pending, set by a raise without delay, stays.
void cmdAbort(HoScriptContext& context, HoScriptCommand& command) {
    if (HoScriptSignal* signal = signalArgument(context, command))
        signal->delay = 0;
}

void cmdOn(HoScriptContext& context, HoScriptCommand& command) {
    HoScriptSignal* signal = signalArgument(context, command);
    if (signal && signal->hasFired() && roundedInt(numberOr(&signal->active, 0)) > 0) {
        // Must stay a named local: a temporary would be destroyed before the block runs.
        const HoBlockingChain::Running running(signal->chain);
        command.runBlockParameter(context, 1, true);
    }
}

} // namespace HoSignalCommands
