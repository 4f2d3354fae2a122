/*
 * Keeps one process-wide clock function in an atomic pointer, the system clock at first; now loads
 * the pointer and calls what it holds.
 */
#include "Game/Commands/Values/HoCalendarClock.h"

#include <atomic>
#include <ctime>

namespace {

int64_t systemCalendarClock() {
    return static_cast<int64_t>(std::time(nullptr));
}

std::atomic<HoCalendarClock::Clock> gCalendarClock{systemCalendarClock};

} // namespace

namespace HoCalendarClock {

void set(Clock clock) {
    gCalendarClock = clock ? clock : systemCalendarClock;
}

int64_t now() {
    return gCalendarClock.load()();
}

} // namespace HoCalendarClock
