#include "Platform/Files/KSafeFile.h"

#include "Platform/System/KLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool KSafeFile::write(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        KLog::print("Cannot write '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            done += size_t(written);
    }
    ok = ok && ::fsync(fd) == 0;
    int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    KLog::print("Cannot write '%s': %s", path.c_str(), std::strerror(ok ? errno : savedErrno));
    std::remove(temporary.c_str());
    return false;
}
