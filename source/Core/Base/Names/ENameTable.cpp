#include "Core/Base/Names/ENameTable.h"

#include "Core/Base/Names/EWellKnownNames.h"

#include <cstring>
#include <mutex>
#include <new>

uint32_t hashName(const char* text) { return text ? hashName(text, std::strlen(text)) : 0; }

uint32_t hashName(const char* text, size_t length) {
    uint32_t h = uint32_t(length);
    size_t step = (length >> 5) | 1;
    for (size_t remaining = length; remaining >= step; remaining -= step) {
        uint32_t c = uint32_t(int32_t(static_cast<signed char>(*text++)));
        h ^= (h << 5) + (h >> 2) + c;
    }
    return h;
}

// One entry: the text, published last, and its slot hash and length, which a reader compares
// before it reads the text.
struct ENameTable::Slot {
    std::atomic<const char*> text{nullptr};
    uint32_t hash = 0;
    uint32_t length = 0;
};

// An open-addressed array of slots, a power of two long and never more than half full, so a
// probe ends at an empty slot after a step or two. Aligned as a slot, so the slots that follow
// the header are too.
struct alignas(std::atomic<const char*>) ENameTable::Slots {
    uint32_t mask = 0;

    Slot* begin() { return reinterpret_cast<Slot*>(this + 1); }
    const Slot* begin() const { return reinterpret_cast<const Slot*>(this + 1); }
    uint32_t capacity() const { return mask + 1; }

    static Slots* make(uint32_t capacity) {
        static_assert(sizeof(Slot) == 16, "four slots to a cache line");
        void* memory = ::operator new(sizeof(Slots) + capacity * sizeof(Slot));
        Slots* slots = new (memory) Slots;
        slots->mask = capacity - 1;
        Slot* first = slots->begin();
        for (uint32_t i = 0; i < capacity; ++i)
            new (first + i) Slot;
        return slots;
    }
    static void destroy(Slots* slots) {
        if (!slots)
            return;
        Slot* first = slots->begin();
        for (uint32_t i = 0; i < slots->capacity(); ++i)
            first[i].~Slot();
        slots->~Slots();
        ::operator delete(slots);
    }
};

namespace {

constexpr uint32_t kFirstCapacity = 4096;

uint64_t fold(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// The table's own hash, eight bytes at a step; hashName stays what the data expects, but it
// reads one byte at a time and its low bits cluster.
uint32_t slotHash(const char* text, size_t length) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    size_t left = length;
    for (; left >= 8; left -= 8, text += 8) {
        uint64_t word;
        std::memcpy(&word, text, 8);
        h = fold(h ^ word, 0xBF58476D1CE4E5B9ull);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text, left);
    h = fold(h ^ tail, 0x94D049BB133111EBull);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

} // namespace

ENameTable::ENameTable() : slots_(Slots::make(kFirstCapacity)) {}

ENameTable::~ENameTable() {
    Slots::destroy(slots_.load(std::memory_order_relaxed));
    for (Slots* slots : retired_)
        Slots::destroy(slots);
}

const char* ENameTable::find(const char* text, size_t length, uint32_t hash) const {
    const Slots* slots = slots_.load(std::memory_order_acquire);
    const Slot* first = slots->begin();
    for (uint32_t i = hash & slots->mask;; i = (i + 1) & slots->mask) {
        const Slot& slot = first[i];
        const char* stored = slot.text.load(std::memory_order_acquire);
        if (!stored)
            return nullptr;
        if (slot.hash == hash && slot.length == length && std::memcmp(stored, text, length) == 0)
            return stored;
    }
}

void ENameTable::add(const char* text, size_t length, uint32_t hash) {
    count_.fetch_add(1, std::memory_order_relaxed);
    Slots* slots = slots_.load(std::memory_order_relaxed);
    Slot* first = slots->begin();
    uint32_t i = hash & slots->mask;
    for (;; i = (i + 1) & slots->mask) {
        const char* stored = first[i].text.load(std::memory_order_relaxed);
        if (!stored)
            break;
        // The same text again: the newest pointer takes its place.
        if (first[i].hash == hash && first[i].length == length && std::memcmp(stored, text, length) == 0) {
            first[i].text.store(text, std::memory_order_release);
            return;
        }
    }
    first[i].hash = hash;
    first[i].length = static_cast<uint32_t>(length);
    first[i].text.store(text, std::memory_order_release);
    if (++used_ * 2 > slots->capacity())
        grow();
}

void ENameTable::grow() {
    Slots* old = slots_.load(std::memory_order_relaxed);
    Slots* grown = Slots::make(old->capacity() * 2);
    Slot* to = grown->begin();
    const Slot* from = old->begin();
    for (uint32_t k = 0; k < old->capacity(); ++k) {
        const char* text = from[k].text.load(std::memory_order_relaxed);
        if (!text)
            continue;
        uint32_t i = from[k].hash & grown->mask;
        while (to[i].text.load(std::memory_order_relaxed))
            i = (i + 1) & grown->mask;
        to[i].hash = from[k].hash;
        to[i].length = from[k].length;
        to[i].text.store(text, std::memory_order_relaxed);
    }
    slots_.store(grown, std::memory_order_release);
    // Readers may still probe the old array; it lives as long as the table.
    retired_.push_back(old);
}

const char* ENameTable::findName(const char* text) const {
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    return find(text, length, slotHash(text, length));
}

const char* ENameTable::intern(const char* text) {
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    uint32_t hash = slotHash(text, length);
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

const char* ENameTable::internName(const char* text) {
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    std::lock_guard<HoLock> hold(lock_);
    add(text, length, slotHash(text, length));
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
        const size_t length = std::strlen(text);
        add(text, length, slotHash(text, length));
    }
    registered_.store(true, std::memory_order_release);
}
