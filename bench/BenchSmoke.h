#pragma once

// A smoke run checks that a benchmark still runs what it claims, not how fast: ctest runs every
// benchmark program with HO_BENCH_SMOKE set and --benchmark_min_time=0, and a program shrinks
// its sizes with benchsmoke::size so that the run costs little. A run that cannot measure what
// it should (an error, a scene never entered, a game never won) reports an error, which the smoke
// run fails on.
#include <cstdlib>

namespace benchsmoke {

inline bool on() {
    static const bool smoke = std::getenv("HO_BENCH_SMOKE") != nullptr;
    return smoke;
}

// The full size, or the smoke run's.
template <typename T> T size(T full, T smoke) {
    return on() ? smoke : full;
}

// A benchmark's least time to run, in seconds: as short as one iteration in a smoke run.
inline double minTime(double seconds) {
    return on() ? 1e-9 : seconds;
}

} // namespace benchsmoke
