#include "Core/Resources/HoLock.h"

#include "Platform/System/KLog.h"

#include <algorithm>
#include <vector>

namespace {

// The locks this thread holds, innermost last; a recursive lock appears once per entry.
struct HeldLocks {
    std::vector<const HoLock*> list;
    ~HeldLocks();
};
thread_local HeldLocks heldLocksRecord;
// Set once this thread's record is destroyed: a lock taken later, while statics are torn down
// at exit, is not recorded. A plain bool has no destructor, so it stays readable until then.
thread_local bool heldLocksGone = false;

HeldLocks::~HeldLocks() { heldLocksGone = true; }

// Null once the record is gone.
std::vector<const HoLock*>* heldLocks() { return heldLocksGone ? nullptr : &heldLocksRecord.list; }

} // namespace

HoLock::HoLock(const char* name, HoLockRank rank, bool recursive)
    : name_(name), rank_(rank), recursive_(recursive) {}

bool HoLock::isHeldByThisThread() const {
    const std::vector<const HoLock*>* held = heldLocks();
    return held && std::find(held->begin(), held->end(), this) != held->end();
}

void HoLock::checkOrder() {
    const std::vector<const HoLock*>* list = heldLocks();
    if (!list)
        return;
    for (const HoLock* held : *list) {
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
    record();
}

bool HoLock::try_lock() {
    if (!mutex_.try_lock())
        return false;
    record();
    return true;
}

void HoLock::record() {
    checkOrder();
    if (std::vector<const HoLock*>* held = heldLocks())
        held->push_back(this);
}

void HoLock::unlock() {
    if (std::vector<const HoLock*>* held = heldLocks()) {
        auto last = std::find(held->rbegin(), held->rend(), this);
        if (last != held->rend())
            held->erase(std::next(last).base());
    }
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
