#pragma once

#include <cstdint>

// The calendar time the script commands read, in seconds since 1970: "get_timestamp",
// "get_time_sec" and the generator's new seed after a seeded "shuffle_array_a". Tests and fuzz
// targets put in their own, so that what a script sees depends on their input alone.
namespace HoCalendarClock {

using Clock = int64_t (*)();
// Null puts the system's clock back.
void set(Clock clock);
int64_t now();

} // namespace HoCalendarClock
