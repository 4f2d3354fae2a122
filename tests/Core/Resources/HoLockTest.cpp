#include "Core/Resources/HoLock.h"

#include "Platform/System/KLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

class LockOrder : public ::testing::Test {
protected:
    void SetUp() override {
        KLog::setEcho(false);
        KLog::clear();
    }
    void TearDown() override {
        KLog::clear();
        KLog::setEcho(true);
    }
    static bool reported() { return KLog::contents().find("Lock order fault") != std::string::npos; }
};

TEST_F(LockOrder, nestingInRankOrderIsQuiet) {
    HoLock engine("engine", HoLockRank::Engine, false);
    std::lock_guard a(engine);
    std::lock_guard b(HoLocks::resource());
    std::lock_guard c(HoLocks::resource()); // loads nest inside loads
    std::lock_guard d(HoLocks::configuration());
    std::lock_guard e(HoLocks::interning());
    EXPECT_FALSE(reported()) << KLog::contents();
    EXPECT_TRUE(HoLocks::resource().isHeldByThisThread());
}

TEST_F(LockOrder, faultsAreReported) {
    struct Case {
        HoLockRank outer;
        HoLockRank inner;
    };
    // Inverted order, and two locks of the same rank (file and interning never nest).
    for (Case c : {Case{HoLockRank::Configuration, HoLockRank::Resource},
                   Case{HoLockRank::File, HoLockRank::Interning}}) {
        KLog::clear();
        HoLock outer("outer", c.outer, false);
        HoLock inner("inner", c.inner, false);
        {
            std::lock_guard a(outer);
            std::lock_guard b(inner);
        }
        EXPECT_TRUE(reported());
        EXPECT_NE(KLog::contents().find("'inner' taken while holding 'outer'"), std::string::npos);
    }
}

TEST_F(LockOrder, heldLocksArePerThread) {
    std::lock_guard held(HoLocks::configuration());
    std::thread other([] {
        // This thread holds nothing, so the resource lock is its first.
        std::lock_guard r(HoLocks::resource());
        EXPECT_FALSE(HoLocks::configuration().isHeldByThisThread());
    });
    other.join();
    EXPECT_FALSE(reported());
    EXPECT_FALSE(HoLocks::resource().isHeldByThisThread());
}

// Destroyed at exit, after this thread's record of held locks (as a resource manager kept in a
// static is): locking then must not touch the freed record (AddressSanitizer checks).
struct LocksAtExit {
    ~LocksAtExit() {
        std::lock_guard held(HoLocks::resource());
        std::lock_guard inner(HoLocks::file());
    }
};

TEST_F(LockOrder, locksTakenDuringStaticTeardownAreSafe) {
    std::lock_guard held(HoLocks::resource()); // the record exists before the static below
    static LocksAtExit atExit;
    EXPECT_TRUE(HoLocks::resource().isHeldByThisThread());
}

} // namespace
