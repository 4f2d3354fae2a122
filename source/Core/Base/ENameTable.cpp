/*
 * Keeps one pointer per name in hash buckets, each bucket an array that is replaced by one twice
 * as long when full. Look-ups run without the lock: they load the bucket, then its count, and read
 * only entries below that count. Writers hold lock_ and publish an entry after filling it in.
 * Replaced arrays go to retired_ and are freed with the table, because a reader may still be
 * scanning them.
 */
#include "Core/Base/ENameTable.h"

#include "Core/Base/EWellKnownNames.h"

#include <cstring>
#include <mutex>
#include <new>

uint32_t hashName(const char* text) { return text ? hashName(text, std::strlen(text)) : 0; }

uint32_t hashName(const char* text, size_t length) {
    uint32_t h = uint32_t(length);
    size_t step = (length >> 5) | 1;
    // text moves on one byte per round while remaining drops by step, so a long text is hashed by
    // its beginning only: 100 characters give step 3 and the first 33 bytes are read.
    for (size_t remaining = length; remaining >= step; remaining -= step) {
        // Sign-extends on every platform: byte 0xE9 is added as 0xFFFFFFE9.
        uint32_t c = uint32_t(int32_t(static_cast<signed char>(*text++)));
        h ^= (h << 5) + (h >> 2) + c;
    }
    return h;
}

// A bucket's entries, newest last: their hashes side by side (a look-up scans one or two cache
// lines of them) and, after those, their texts, read only when a hash matches.
struct ENameTable::Chain {
    uint32_t capacity;
    std::atomic<uint32_t> count{0};

    uint32_t* hashes() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* hashes() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    const char** texts() { return reinterpret_cast<const char**>(hashes() + capacity); }
    const char* const* texts() const { return reinterpret_cast<const char* const*>(hashes() + capacity); }

    // The entries are left uninitialised; count says how many may be read.
    static Chain* make(uint32_t capacity) {
        // Capacities are even, so the text pointers after the hashes stay 8-byte aligned.
        void* memory = ::operator new(sizeof(Chain) + capacity * (sizeof(uint32_t) + sizeof(const char*)));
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

// No other thread may still use the table. Only the arrays are freed here, not the texts they
// point at.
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
    const uint32_t* hashes = chain->hashes();
    const char* const* texts = chain->texts();
    // Newest first: a text added again is found as its newest pointer.
    for (uint32_t i = chain->count.load(std::memory_order_acquire); i-- > 0;) {
        // Comparing length + 1 characters takes in the closing zero, so "pick" doesn't match a
        // stored "picked".
        if (hashes[i] == hash && std::strncmp(texts[i], text, length + 1) == 0)
            return texts[i];
    }
    return nullptr;
}

// The caller must hold lock_, which is why relaxed loads are enough here. No duplicate check is
// made: a repeated text gets a second entry and counts again in count_.
void ENameTable::add(const char* text, uint32_t hash) {
    std::atomic<Chain*>& bucket = buckets_[hash % kNameBuckets];
    Chain* chain = bucket.load(std::memory_order_relaxed);
    uint32_t used = chain ? chain->count.load(std::memory_order_relaxed) : 0;
    if (chain && used < chain->capacity) {
        chain->hashes()[used] = hash;
        chain->texts()[used] = text;
        // Released only after hash and text are written, so a reader that sees the new count sees
        // the whole entry.
        chain->count.store(used + 1, std::memory_order_release);
    } else {
        Chain* grown = Chain::make(chain ? chain->capacity * 2 : kFirstChainCapacity);
        // Zero only when the bucket had no chain yet, which also keeps the copies from touching a
        // null chain.
        if (used) {
            std::memcpy(grown->hashes(), chain->hashes(), used * sizeof(uint32_t));
            std::memcpy(static_cast<void*>(grown->texts()), chain->texts(), used * sizeof(const char*));
        }
        grown->hashes()[used] = hash;
        grown->texts()[used] = text;
        grown->count.store(used + 1, std::memory_order_relaxed);
        // This release publishes the copied entries and the count together.
        bucket.store(grown, std::memory_order_release);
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
    // The table keeps its own copy, so the caller's text may go away afterwards.
    const char* stored = strings_.store(text, length);
    add(stored, hash);
    return stored;
}

const char* ENameTable::internName(const char* text) {
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    std::lock_guard<HoLock> hold(lock_);
    // Stores the caller's pointer itself, with no copy.
    add(text, hashName(text, length));
    return text;
}

void ENameTable::registerWellKnownNames() {
    if (registered_.load(std::memory_order_acquire))
        return;
    std::lock_guard<HoLock> hold(lock_);
    // A second thread may have waited on the lock while the first registered everything.
    if (registered_.load(std::memory_order_relaxed))
        return;
    for (int i = 0; i < EName::kCount; ++i) {
        const char* text = EName::kAll[i];
        size_t length = std::strlen(text);
        // A name interned before this point would get a new canonical pointer here, and pointers
        // handed out earlier would no longer compare equal.
        add(text, hashName(text, length));
    }
    // Set last, so a thread that reads true without the lock finds every name added.
    registered_.store(true, std::memory_order_release);
}
