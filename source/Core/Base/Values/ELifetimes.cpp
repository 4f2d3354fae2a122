/*
 * Issues and ends lifetime stamps. open takes a returned slot, else the next untouched one; close
 * zeroes the slot's live generation and returns the slot. The bookkeeping changes under one lock,
 * but alive reads generations_ without it, so that array is atomic.
 */
#include "Core/Base/Values/ELifetimes.h"

#include "Platform/System/KLog.h"

#include <mutex>
#include <vector>

std::atomic<uint16_t> ELifetimes::generations_[ELifetimes::kSlots];
uint16_t ELifetimes::lastIssued_[ELifetimes::kSlots];

namespace {

std::mutex& lifetimesLock() {
    static std::mutex lock;
    return lock;
}

// Slots given back that still have generations left.
std::vector<uint32_t>& freeSlots() {
    static std::vector<uint32_t> slots;
    return slots;
}
// Slot 0 is never used: its first stamp would read as kForever.
uint32_t nextUnused = 1;
int openSlots = 0;
bool fullTold = false;

constexpr uint16_t kLastGeneration = 0xFFFF;

} // namespace

uint32_t ELifetimes::open() {
    std::lock_guard<std::mutex> hold(lifetimesLock());
    uint32_t slot = 0;
    if (!freeSlots().empty()) {
        slot = freeSlots().back();
        freeSlots().pop_back();
    } else if (nextUnused < kSlots) {
        slot = nextUnused++;
    } else {
        if (!fullTold)
            KLog::print("Engine: every lifetime slot is in use; references into new scenes never read as cleared");
        fullTold = true;
        return kForever;
    }
    ++openSlots;
    // close leaves lastIssued_ alone, so a reused slot counts on: slot 5 gives 0x50001 first and
    // 0x50002 next, and the first stamp stays dead.
    const uint16_t generation = ++lastIssued_[slot];
    generations_[slot].store(generation, std::memory_order_relaxed);
    return slot << 16 | generation;
}

uint32_t ELifetimes::renew(uint32_t stamp) {
    // close and open each take the lock, which is not recursive, so it must not be held here.
    close(stamp);
    return open();
}

void ELifetimes::close(uint32_t stamp) {
    if (stamp == kForever)
        return;
    std::lock_guard<std::mutex> hold(lifetimesLock());
    const uint32_t slot = stamp >> 16;
    if (generations_[slot].load(std::memory_order_relaxed) != static_cast<uint16_t>(stamp))
        return; // closed already
    generations_[slot].store(0, std::memory_order_relaxed);
    --openSlots;
    // One more opening would wrap the counter to 0, the mark of a closed slot.
    if (lastIssued_[slot] != kLastGeneration)
        freeSlots().push_back(slot);
}

int ELifetimes::openCount() {
    std::lock_guard<std::mutex> hold(lifetimesLock());
    return openSlots;
}
