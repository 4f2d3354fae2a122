#pragma once

#include "Core/Base/Text/EStringBuffer.h"
#include "Core/Resources/HoLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The name hash: seeded with the length, one signed byte at a time over the first
// length / ((length >> 5) | 1) bytes. The resource table takes it modulo kNameBuckets, which
// sets the order resources are listed in.
uint32_t hashName(const char* text);
uint32_t hashName(const char* text, size_t length);

inline constexpr uint32_t kNameBuckets = 6151;

// The interned names: one canonical text pointer per distinct text, kept until the table
// dies, so names compare by address. Look-ups take no lock and may run beside interning,
// which is locked (the main thread and the content-change thread both intern). Nothing lists
// the names, so the table's layout is its own: it grows with them.
class ENameTable {
public:
    ENameTable();
    ENameTable(const ENameTable&) = delete;
    ENameTable& operator=(const ENameTable&) = delete;
    ~ENameTable();

    // The canonical pointer for text, or null when it was never interned. Adds nothing.
    const char* findName(const char* text) const;

    // The canonical pointer for text, copying the text into the table's string buffer the
    // first time it is seen. Null for null.
    const char* intern(const char* text);

    // Adds text as the canonical pointer without looking for an earlier entry; text must
    // already live for good (a literal or a stored copy). A text added twice is afterwards
    // found as its newest pointer. Returns text.
    const char* internName(const char* text);

    // Makes the program's own literals (Core/EWellKnownNames.h) canonical. The application
    // calls this when it is constructed, before any configuration file is read; later calls
    // do nothing.
    void registerWellKnownNames();
    bool wellKnownNamesRegistered() const { return registered_.load(std::memory_order_acquire); }

    // Entries ever added.
    int count() const { return count_.load(std::memory_order_relaxed); }

private:
    struct Slot;
    struct Slots;

    const char* find(const char* text, size_t length, uint32_t hash) const;
    void add(const char* text, size_t length, uint32_t hash);
    // Doubles the slots; the old array stays readable until the table dies, for readers
    // still probing it.
    void grow();

    std::atomic<Slots*> slots_;
    std::vector<Slots*> retired_;
    uint32_t used_ = 0; // slots holding a text (under the lock)
    EStringBuffer strings_;
    // The process-wide interning lock: a leaf of the lock order.
    HoLock& lock_ = HoLocks::interning();
    std::atomic<int> count_{0};
    std::atomic<bool> registered_{false};
};
