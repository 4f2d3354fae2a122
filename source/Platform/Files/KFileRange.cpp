/*
 * Gives positioned reads on a shared descriptor, either over the whole file or clipped to a range.
 * Size and stamp are taken once, at opening, and do not follow later changes.
 */
#include "Platform/Files/KFileRange.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<KSharedFile> KSharedFile::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // From here the object owns the descriptor, so the early return below closes it.
    std::shared_ptr<KSharedFile> file(new KSharedFile(fd));
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return nullptr;
    file->regular_ = S_ISREG(st.st_mode);
    file->size_ = file->regular_ ? static_cast<int64_t>(st.st_size) : 0;
    file->stamp_ = stampOf(st);
    return file;
}

int64_t KSharedFile::stampOf(const struct stat& st) {
    int64_t stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Keeps 0 free to mean that there is no stamp.
    return stamp == 0 ? 1 : stamp;
}

KSharedFile::~KSharedFile() { ::close(fd_); }

size_t KSharedFile::readAt(int64_t offset, void* dst, size_t n) const {
    size_t done = 0;
    auto* out = static_cast<char*>(dst);
    while (done < n) {
        // pread may return less than asked, so each round continues after the bytes already
        // stored.
        ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t KFileRange::readAt(int64_t position, void* dst, size_t n) const {
    if (!file_ || position < 0 || position >= length_)
        return 0;
    // In a range of 100 bytes, asking for 50 at position 90 gives 10.
    size_t count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), length_ - position));
    return file_->readAt(offset_ + position, dst, count);
}
