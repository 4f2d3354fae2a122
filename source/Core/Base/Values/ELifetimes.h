#pragma once

#include <atomic>
#include <cstdint>

// The lifetimes that weak references (EWeak, the stamp of an EValue) are checked against.
//
// A lifetime is a slot of a global table plus the generation the slot had when the lifetime
// began; its stamp packs both into 32 bits (slot in the high half). Ending a lifetime advances
// the slot's generation, so every stamp taken before answers "gone" from then on, with one
// load and one compare. Stamp 0 is the lifetime that never ends (objects no scene owns).
//
// The table is fixed (no allocation, no relocation: reading needs no lock). A slot holds the
// generation of its open lifetime, or 0 while none is open; generations count from 1 and a slot
// that has used them all is retired for good, so an old stamp can never match again.
// Opening and closing take a lock: scenes are made on the content-change thread too.
class ELifetimes {
public:
    static constexpr uint32_t kForever = 0;
    static constexpr uint32_t kSlots = 1u << 16;

    // Inlined everywhere: it sits in the hot path of every cell read.
    [[gnu::always_inline]] static bool alive(uint32_t stamp) {
        return stamp == kForever ||
               generations_[stamp >> 16].load(std::memory_order_relaxed) == static_cast<uint16_t>(stamp);
    }

    // A new lifetime's stamp; kForever when every slot is in use (logged once).
    static uint32_t open();
    // Ends the lifetime of stamp and opens a new one (in the same slot while it has generations left).
    static uint32_t renew(uint32_t stamp);
    // Ends the lifetime of stamp and gives its slot back.
    static void close(uint32_t stamp);

    // Slots in use now (tests).
    static int openCount();

private:
    static std::atomic<uint16_t> generations_[kSlots];
    static uint16_t lastIssued_[kSlots]; // under the lock
};

// A lifetime owned by one object (a scene): open while the owner lives, renewed when the owner
// lets go of what it made (a scene's clear), closed with the owner.
class ELifetime {
public:
    ELifetime() : stamp_(ELifetimes::open()) {}
    ~ELifetime() { ELifetimes::close(stamp_); }
    ELifetime(const ELifetime&) = delete;
    ELifetime& operator=(const ELifetime&) = delete;

    uint32_t stamp() const { return stamp_; }
    // Every reference taken so far reads as gone from now on.
    void renew() { stamp_ = ELifetimes::renew(stamp_); }

private:
    uint32_t stamp_;
};
