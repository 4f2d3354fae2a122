/*
 * Holds an exclusive flock on instance.lock in the given folder while the descriptor in fd_ stays
 * open; an attempt against a held lock fails at once instead of waiting.
 */
#include "Platform/System/KInstanceLock.h"

#include "Platform/System/KLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

KInstanceLock::~KInstanceLock() {
    release();
}

bool KInstanceLock::acquire(const std::string& stateFolder) {
    if (fd_ >= 0)
        return true;
    std::string path = stateFolder + "/instance.lock";
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor and, with it, the
    // lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        KLog::print("Game: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void KInstanceLock::release() {
    if (fd_ < 0)
        return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}
