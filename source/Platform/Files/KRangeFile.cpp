#include "Platform/Files/KRangeFile.h"

#include <algorithm>

size_t KRangeFile::read(void* dst, size_t n) {
    size_t wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size() - position_));
    size_t got = range_.readAt(position_, dst, wanted);
    if (got < wanted)
        failed_ = true;
    position_ += static_cast<int64_t>(got);
    return got;
}

bool KRangeFile::seek(int64_t offset, int whence) {
    int64_t target = seekPosition(offset, whence, tell(), size());
    if (target < 0)
        return false;
    position_ = target;
    return true;
}
