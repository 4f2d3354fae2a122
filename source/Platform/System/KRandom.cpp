/*
 * Two independent process-wide generators: a Mersenne Twister behind a mutex, and a 32-bit
 * congruential state advanced by compare and swap.
 */
#include "Platform/System/KRandom.h"

#include <atomic>
#include <mutex>
#include <random>

namespace {

struct Twister {
    std::mutex lock;
    std::mt19937 engine{5489u};
};

Twister& twister() {
    static Twister t;
    return t;
}

std::atomic<uint32_t> randState{1};

} // namespace

void KRandom::seed(uint32_t seed) {
    std::lock_guard<std::mutex> guard(twister().lock);
    twister().engine.seed(seed);
}

uint32_t KRandom::getRandom() {
    std::lock_guard<std::mutex> guard(twister().lock);
    return static_cast<uint32_t>(twister().engine());
}

void KRandom::seedRand(uint32_t seed) {
    randState.store(seed);
}

// The linear congruential step of the classic 15-bit rand(): the high bits of a 32-bit state.
int KRandom::rand() {
    uint32_t current = randState.load();
    uint32_t next = 0;
    do {
        // Wraps modulo 2^32. State 1 gives 2745024, which returns 41. A failed exchange reloads
        // current, so no two calls use the same step.
        next = current * 214013u + 2531011u;
    } while (!randState.compare_exchange_weak(current, next));
    return static_cast<int>((next >> 16) & 0x7FFFu);
}
