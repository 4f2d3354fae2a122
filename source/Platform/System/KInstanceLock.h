#pragma once

#include <string>

// Makes sure only one copy of the game runs: an exclusive lock on a file in the state folder,
// held until the object dies (the system drops it when the process ends, even after a crash).
class KInstanceLock {
public:
    KInstanceLock() = default;
    ~KInstanceLock();
    KInstanceLock(const KInstanceLock&) = delete;
    KInstanceLock& operator=(const KInstanceLock&) = delete;

    // False when another process holds the lock (or the file cannot be opened).
    bool acquire(const std::string& stateFolder);
    void release();
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
