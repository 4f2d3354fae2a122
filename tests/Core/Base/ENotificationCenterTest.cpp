/*
 * Checks the two ways a notification centre delivers: callbacks under an integer key, run newest
 * first, and named listeners, run in the order they were added. It also covers removal during
 * delivery and the life of the shared instance.
 */
#include "Core/Base/Values/ENotificationCenter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The callbacks are plain functions and cannot capture, so they log here; each check must clear it
// first.
std::string calls;

void callbackA(void* first, void*) { calls += "A" + std::to_string(*static_cast<int*>(first)); }
void callbackB(void*, void* second) { calls += "B" + std::to_string(*static_cast<int*>(second)); }
void callbackC(void*, void*) { calls += "C"; }

TEST(ENotificationCenter, dispatchRunsTheKeysCallbacksLastAddedFirst) {
    ENotificationCenter center;
    center.addCallback(5, callbackA);
    center.addCallback(7, callbackC);
    center.addCallback(5, callbackB);
    int one = 1, two = 2;
    struct Case {
        int key;
        const char* expected;
    };
    for (Case c : {Case{5, "B2A1"}, Case{7, "C"}, Case{6, ""}}) {
        calls.clear();
        center.dispatch(c.key, &one, &two);
        EXPECT_EQ(calls, c.expected) << "key " << c.key;
    }
}

TEST(ENotificationCenter, postReachesListenersOfThatNameInOrder) {
    NotificationListner first, second; // listeners outlive the centre that knows them
    ENotificationCenter center;
    std::string seen;
    center.addListener(&first, "loaded", [&] { seen += "1"; });
    center.addListener(&second, "loaded", [&] { seen += "2"; });
    center.addListener(&second, "other", [&] { seen += "x"; });

    center.post("loaded");
    center.post("nobody_listens");
    center.post(nullptr);
    EXPECT_EQ(seen, "12");

    center.removeListener(&first);
    EXPECT_TRUE(first.handlers.empty());
    seen.clear();
    center.post("loaded");
    center.post("other");
    EXPECT_EQ(seen, "2x");
}

// The first handler removes the second listener before its turn, so the same post must skip it. It
// also goes on using its captures after removing itself, so the running function has to survive
// that removal.
TEST(ENotificationCenter, aHandlerMayRemoveListenersWhileAPostIsDelivered) {
    NotificationListner first, second; // listeners outlive the centre that knows them
    ENotificationCenter center;
    std::string seen;
    center.addListener(&first, "go", [&] {
        seen += "1";
        center.removeListener(&first);
        center.removeListener(&second);
    });
    center.addListener(&second, "go", [&] { seen += "2"; });
    center.post("go");
    center.post("go");
    EXPECT_EQ(seen, "1");
}

TEST(ENotificationCenter, aRebuiltEngineGetsAFreshCentre) {
    ENotificationCenter* old = ENotificationCenter::getInstance();
    EXPECT_EQ(ENotificationCenter::getInstance(), old);
    old->addCallback(3, callbackC);
    ENotificationCenter::deleteInstance();

    ENotificationCenter* fresh = ENotificationCenter::getInstance();
    calls.clear();
    // Null arguments do no harm, as no callback may be left to receive them.
    fresh->dispatch(3, nullptr, nullptr);
    EXPECT_EQ(calls, "");
    // Leaves no shared instance behind for other tests.
    ENotificationCenter::deleteInstance();
}

} // namespace
