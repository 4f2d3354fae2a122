#include "Core/Resources/HoLock.h"

#include "Platform/System/KLog.h"

#include <algorithm>
#include <vector>

namespace {

// The locks this thread holds, innermost last; a recursive lock appears once per entry.
thread_local std::vector<const HoLock*> heldLocks;

} // namespace

HoLock::HoLock(const char* name, HoLockRank rank, bool recursive)
    : name_(name), rank_(rank), recursive_(recursive) {}

bool HoLock::isHeldByThisThread() const {
    return std::find(heldLocks.begin(), heldLocks.end(), this) != heldLocks.end();
}

void HoLock::checkOrder() {
    for (const HoLock* held : heldLocks) {
        bool reentry = held == this;
        if (reentry ? recursive_ : static_cast<int>(held->rank_) < static_cast<int>(rank_))
            continue;
        if (!reported_) {
            reported_ = true;
            KLog::print("Lock order fault: '%s' taken while holding '%s'", name_, held->name_);
        }
        return;
    }
}

void HoLock::lock() {
    mutex_.lock();
    checkOrder();
    heldLocks.push_back(this);
}

bool HoLock::try_lock() {
    if (!mutex_.try_lock())
        return false;
    checkOrder();
    heldLocks.push_back(this);
    return true;
}

void HoLock::unlock() {
    auto last = std::find(heldLocks.rbegin(), heldLocks.rend(), this);
    if (last != heldLocks.rend())
        heldLocks.erase(std::next(last).base());
    mutex_.unlock();
}

namespace HoLocks {

HoLock& enginePointer() {
    static HoLock lock("engine pointer", HoLockRank::EnginePointer, false);
    return lock;
}

HoLock& resource() {
    static HoLock lock("resource", HoLockRank::Resource, true);
    return lock;
}

HoLock& configuration() {
    static HoLock lock("configuration", HoLockRank::Configuration, false);
    return lock;
}

HoLock& file() {
    static HoLock lock("file", HoLockRank::File, false);
    return lock;
}

HoLock& interning() {
    static HoLock lock("interning", HoLockRank::Interning, false);
    return lock;
}

} // namespace HoLocks
