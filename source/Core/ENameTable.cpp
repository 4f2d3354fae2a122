/*
 * Hashes texts and keeps a table of name pointers, so that equal names can be shared as one
 * pointer. A look-up picks a bucket by hash and scans its chain without a lock. Writers hold
 * lock_, fill in the entry first and then publish it with a release store, which the reader's
 * acquire load pairs with.
 */
#include "Core/ENameTable.h"

#include "Core/EWellKnownNames.h"

#include <cstring>
#include <mutex>
#include <new>

uint32_t hashName(const char* text) { return text ? hashName(text, std::strlen(text)) : 0; }

// The step is 1 up to 63 characters, so each one counts. Longer texts run fewer rounds while text
// still moves by one, so only a leading part is hashed: length 64 gives step 3 and 21 rounds over
// the first 21 characters. Texts that differ later share a hash, and find's memcmp tells them
// apart. The signed char cast gives bytes from 0x80 up the same hash whether plain char is signed
// or not.
uint32_t hashName(const char* text, size_t length) {
    uint32_t h = uint32_t(length);
    size_t step = (length >> 5) | 1;
    for (size_t remaining = length; remaining >= step; remaining -= step) {
        uint32_t c = uint32_t(int32_t(static_cast<signed char>(*text++)));
        h ^= (h << 5) + (h >> 2) + c;
    }
    return h;
}

// A bucket's entries side by side (hash, length, text), newest last, so a look-up scans a few
// adjacent cache lines and reads a text only when hash and length match.
struct ENameTable::Chain {
    struct Slot {
        uint32_t hash;
        uint32_t length;
        const char* text;
    };

    uint32_t capacity;
    std::atomic<uint32_t> count{0};

    Slot* slots() { return reinterpret_cast<Slot*>(this + 1); }
    const Slot* slots() const { return reinterpret_cast<const Slot*>(this + 1); }

    // One allocation holds the header and, right behind it, the slots. These stay uninitialised
    // until add writes them, so nothing at or beyond count may be read.
    static Chain* make(uint32_t capacity) {
        void* memory = ::operator new(sizeof(Chain) + capacity * sizeof(Slot));
        Chain* chain = new (memory) Chain;
        chain->capacity = capacity;
        return chain;
    }
    static void destroy(Chain* chain) {
        if (!chain)
            return;
        chain->~Chain();
        ::operator delete(chain);
    }
};

namespace {
constexpr uint32_t kFirstChainCapacity = 4;
}

ENameTable::ENameTable() : buckets_(new std::atomic<Chain*>[kNameBuckets]) {
    for (uint32_t i = 0; i < kNameBuckets; ++i)
        buckets_[i].store(nullptr, std::memory_order_relaxed);
}

// No other thread may still be using the table: the chains in use and the retired ones are freed
// here without the lock.
ENameTable::~ENameTable() {
    for (uint32_t i = 0; i < kNameBuckets; ++i)
        Chain::destroy(buckets_[i].load(std::memory_order_relaxed));
    for (Chain* chain : retired_)
        Chain::destroy(chain);
}

const char* ENameTable::find(const char* text, size_t length, uint32_t hash) const {
    const Chain* chain = buckets_[hash % kNameBuckets].load(std::memory_order_acquire);
    if (!chain)
        return nullptr;
    const Chain::Slot* slots = chain->slots();
    // Newest first: a text added again is found as its newest pointer.
    for (uint32_t i = chain->count.load(std::memory_order_acquire); i-- > 0;) {
        const Chain::Slot& slot = slots[i];
        if (slot.hash == hash && slot.length == length && std::memcmp(slot.text, text, length) == 0)
            return slot.text;
    }
    return nullptr;
}

// The caller must hold lock_. The pointer itself is stored, so the text must stay valid and
// unchanged as long as the table.
void ENameTable::add(const char* text, size_t length, uint32_t hash) {
    std::atomic<Chain*>& bucket = buckets_[hash % kNameBuckets];
    Chain* chain = bucket.load(std::memory_order_relaxed);
    uint32_t used = chain ? chain->count.load(std::memory_order_relaxed) : 0;
    Chain::Slot slot{hash, uint32_t(length), text};
    if (chain && used < chain->capacity) {
        chain->slots()[used] = slot;
        chain->count.store(used + 1, std::memory_order_release);
    } else {
        // Chains double when full: the fifth entry of a bucket moves four slots into a chain of
        // eight.
        Chain* grown = Chain::make(chain ? chain->capacity * 2 : kFirstChainCapacity);
        if (used)
            std::memcpy(static_cast<void*>(grown->slots()), chain->slots(), used * sizeof(Chain::Slot));
        grown->slots()[used] = slot;
        // Relaxed is enough here, since no reader can reach the new chain before the release store
        // to the bucket.
        grown->count.store(used + 1, std::memory_order_relaxed);
        bucket.store(grown, std::memory_order_release);
        // A reader may still be scanning the old chain, so it is kept for the destructor instead
        // of being freed.
        if (chain)
            retired_.push_back(chain);
    }
    count_.fetch_add(1, std::memory_order_relaxed);
}

const char* ENameTable::findName(const char* text) const {
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    return find(text, length, hashName(text, length));
}

const char* ENameTable::intern(const char* text) {
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    uint32_t hash = hashName(text, length);
    if (const char* found = find(text, length, hash))
        return found;
    // Look again under the lock: another thread may have interned the same text meanwhile.
    std::lock_guard<HoLock> hold(lock_);
    if (const char* found = find(text, length, hash))
        return found;
    const char* stored = strings_.store(text, length);
    add(stored, length, hash);
    return stored;
}

// Adds the caller's own pointer without looking for an equal text first. Later look-ups return
// this pointer, while one handed out earlier for the same text stays different.
const char* ENameTable::internName(const char* text) {
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    std::lock_guard<HoLock> hold(lock_);
    add(text, length, hashName(text, length));
    return text;
}

void ENameTable::registerWellKnownNames() {
    if (registered_.load(std::memory_order_acquire))
        return;
    std::lock_guard<HoLock> hold(lock_);
    if (registered_.load(std::memory_order_relaxed))
        return;
    for (int i = 0; i < EName::kCount; ++i) {
        const char* text = EName::kAll[i];
        size_t length = std::strlen(text);
        add(text, length, hashName(text, length));
    }
    // Set after the last add, so a thread that sees the flag without the lock also finds the
    // names.
    registered_.store(true, std::memory_order_release);
}
