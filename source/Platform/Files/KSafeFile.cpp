/*
 * Replaces files whole and reads them whole through POSIX calls. write fills a sibling file,
 * flushes it and renames it over the target, in that order; read collects blocks and hands them
 * over only once the end is reached.
 */
#include "Platform/Files/KSafeFile.h"

#include "Platform/System/KLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool KSafeFile::write(const std::string& path, std::string_view bytes) {
    // The sibling's name in room kept between writes: a save in play allocates nothing for it.
    thread_local std::string temporary;
    temporary.assign(path).append(".tmp");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        KLog::print("Cannot write '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            done += size_t(written);
    }
    // The flush must come before the rename, or a crash could leave the new name on data that
    // never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close may change errno, so the write or flush error is kept for the message.
    int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    KLog::print("Cannot write '%s': %s", path.c_str(), std::strerror(ok ? errno : savedErrno));
    std::remove(temporary.c_str());
    return false;
}

bool KSafeFile::read(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string contents;
    char block[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file; a negative count is an error.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        contents.append(block, size_t(got));
    }
    ::close(fd);
    if (ok)
        bytes = std::move(contents);
    return ok;
}
