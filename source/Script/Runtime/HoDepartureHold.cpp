/*
 * Counts the ticks a departure was held and, past the limit, raises a per-thread count that
 * lettingGo reads when chains are scheduled. Each departure adds at most one to it and takes it
 * back in end, which the destructor also calls.
 */
#include "Script/Runtime/HoDepartureHold.h"

#include "Core/Resources/HoAuthorReport.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoBlockingChain.h"

#include <string>

namespace {

// Departures of this thread's sets that let fresh chains go, and whether one of them told.
thread_local int tLettingGo = 0;
thread_local bool tTold = false;

} // namespace

void HoDepartureHold::tick(bool held) {
    // A free tick does not reset the count: 2,999 held ticks, a free one and another held one
    // reach 3,000. placeLeft keeps it too, so the next held tick lets go again at once.
    if (held)
        ++held_;
    if (held && held_ >= HoBlockingChain::kLongestHold)
        letGo(true);
}

void HoDepartureHold::end() {
    letGo(false);
    held_ = 0;
    overdue_ = false;
}

void HoDepartureHold::letGo(bool on) {
    if (on == lettingGo_)
        return;
    lettingGo_ = on;
    // The check above keeps this balanced: with two departures overdue it is 2, and ending one
    // leaves 1, so fresh chains still hold nothing.
    tLettingGo += on ? 1 : -1;
    // Told once a departure: again at its fade in only when nothing told it yet.
    if (on && !overdue_)
        tTold = false;
    overdue_ = overdue_ || on;
}

bool HoDepartureHold::lettingGo() {
    return tLettingGo > 0;
}

void HoDepartureHold::tell(const HoScriptCommand& made) {
    if (tTold)
        return;
    tTold = true;
    const std::string seconds = std::to_string(HoBlockingChain::kLongestHold / 100) + " s";
    HoAuthorReport::report(made.sourceName ? made.sourceName : "", made.line,
                           std::string(made.name()) + " holds the game while a departure (a goto, or the save after a "
                               "task) has waited " + seconds +
                               " for it to be free, begun again and again by the game's events, each time in a chain "
                               "of its own: from now until the departure is made such blocks hold nothing; write "
                               "them with after_fx (or a fade's or an animation's _fx form) where the game need not "
                               "wait for them");
}
