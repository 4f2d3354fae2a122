/*
 * Counts unwritten save jobs per path behind one mutex, and lets readers sleep until the count
 * they care about is gone. hold adds an entry, release takes it down and wakes the sleepers, and
 * both waits test the map again under the lock.
 */
#include "Core/Saves/HoPendingSaves.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

struct Pending {
    std::mutex lock;
    std::condition_variable written;
    std::map<std::string, int> held; // path: jobs held for it (never 0: erased)
};

// The local static is made on first use, which the language makes safe when several threads arrive
// together.
Pending& pending() {
    static Pending instance;
    return instance;
}

} // namespace

namespace HoPendingSaves {

void hold(const std::string& path) {
    Pending& all = pending();
    std::lock_guard<std::mutex> guard(all.lock);
    ++all.held[path];
}

void release(const std::string& path) {
    Pending& all = pending();
    {
        std::lock_guard<std::mutex> guard(all.lock);
        auto found = all.held.find(path);
        if (found == all.held.end())
            return;
        if (--found->second > 0)
            return;
        all.held.erase(found);
    }
    // Waiters for different paths share this one condition, so all are woken and each tests its
    // own path.
    all.written.notify_all();
}

void waitFor(const std::string& path) {
    Pending& all = pending();
    std::unique_lock<std::mutex> guard(all.lock);
    all.written.wait(guard, [&all, &path] { return all.held.find(path) == all.held.end(); });
}

void waitForPrefix(const std::string& prefix) {
    Pending& all = pending();
    std::unique_lock<std::mutex> guard(all.lock);
    // The map is ordered: the first path not below prefix ends the run that begins with it.
    all.written.wait(guard, [&all, &prefix] {
        // With "s/0" and "s/10" held, prefix "s/1" lands on "s/10" and the wait goes on.
        auto first = all.held.lower_bound(prefix);
        return first == all.held.end() || first->first.compare(0, prefix.size(), prefix) != 0;
    });
}

} // namespace HoPendingSaves
