#pragma once

#include <mutex>

// Where process-wide locks nest, they are taken in rank order: the engine's own lock, then the
// resource lock, then the configuration lock, then the file lock or the interning lock (never
// both). The engine-pointer lock, when held, comes before all of them.
enum class HoLockRank : int {
    EnginePointer = 0,
    Engine = 1,
    Resource = 2,
    Configuration = 3,
    File = 4,
    Interning = 4,
};

// A lock with a name and a rank. Taking it while this thread holds a lock of the same or a
// higher rank (other than re-entering a recursive one) is a lock-order fault: it is logged once
// per lock, so a deadlock waiting to happen shows up in the tests before it bites.
class HoLock {
public:
    HoLock(const char* name, HoLockRank rank, bool recursive);
    HoLock(const HoLock&) = delete;
    HoLock& operator=(const HoLock&) = delete;

    void lock();
    void unlock();
    bool try_lock();

    const char* name() const { return name_; }
    HoLockRank rank() const { return rank_; }
    bool isRecursive() const { return recursive_; }
    // True when the calling thread holds this lock.
    bool isHeldByThisThread() const;

private:
    void checkOrder();
    // Checks the order and notes the lock as held by this thread.
    void record();

    // Always recursive underneath: re-entering a non-recursive lock is reported, not a hang.
    std::recursive_mutex mutex_;
    const char* name_;
    HoLockRank rank_;
    bool recursive_;
    bool reported_ = false; // written under mutex_
};

// The process-wide locks, made on first use and kept until exit.
namespace HoLocks {
HoLock& enginePointer();
HoLock& resource();      // recursive: loads nest inside loads
HoLock& configuration();
HoLock& file();
HoLock& interning();
} // namespace HoLocks
