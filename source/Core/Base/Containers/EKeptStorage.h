#pragma once

#include <cstddef>

// Storage for objects that come and go many times a second in play (the effects of a match,
// an explosion's pieces): a freed block goes on the free list of its size and serves the next
// request of that size, so a running game stops allocating once it has seen its busiest moment.
// Sizes are rounded up (16-byte steps to 512 bytes, then powers of two to 1 MB); larger ones
// come from the heap each time. Kept blocks live until the program ends. Thread-safe.
// Under AddressSanitizer a kept block is poisoned until it is taken again, and the rounding
// past the size asked for stays poisoned.
namespace EKeptStorage {

void* take(std::size_t size);
// memory: from take with the same size (null is ignored).
void give(void* memory, std::size_t size) noexcept;
// Makes sure count blocks of the size are kept free: a board built for play fills the store to
// its busiest moment, so that its first large burst takes kept blocks too. Sizes past 1 MB
// are not kept and are ignored.
void reserve(std::size_t size, int count);
// How many takes of the size the kept blocks serve before the heap must (0 past 1 MB).
int keptCount(std::size_t size);

template <class T>
void reserveFor(int count) {
    reserve(sizeof(T), count);
}
// How many blocks of its size must be given after a block before it is taken again: 0, or a
// few under AddressSanitizer, so that a pointer kept past a give still faults for a while.
std::size_t heldBack();

} // namespace EKeptStorage

// A class takes its objects from here with its own operator new and a sized operator delete
// that call take and give: under a virtual destructor the size is the deleted object's own.

// A standard allocator over the kept storage, for the buffers of such objects.
template <class T>
struct EKeptAllocator {
    using value_type = T;
    EKeptAllocator() = default;
    template <class U>
    EKeptAllocator(const EKeptAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(EKeptStorage::take(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) noexcept { EKeptStorage::give(memory, count * sizeof(T)); }
    template <class U>
    bool operator==(const EKeptAllocator<U>&) const noexcept {
        return true;
    }
};
