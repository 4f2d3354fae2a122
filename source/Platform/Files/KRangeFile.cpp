/*
 * Reads bytes straight from a range of a file on disk and, when a checksum is expected, verifies
 * it once reading reaches the end. read moves the position and hands its bytes to checkCrc, which
 * keeps a running sum from the start of the range; seek moves only the position and leaves that
 * sum alone.
 */
#include "Platform/Files/KRangeFile.h"

#include <zlib.h>

#include <algorithm>

size_t KRangeFile::read(void* dst, size_t n) {
    // seek keeps position_ within 0..size, so the difference is never negative; at the end it is
    // 0.
    size_t wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size() - position_));
    size_t got = range_.readAt(position_, dst, wanted);
    if (got < wanted)
        failed_ = true;
    // Kept from before the move, since checkCrc compares where this read began with summed_.
    const int64_t at = position_;
    position_ += static_cast<int64_t>(got);
    if (expectedCrc_ && !checked_ && !failed_)
        checkCrc(dst, got, at);
    return got;
}

void KRangeFile::checkCrc(const void* data, size_t count, int64_t at) {
    if (at == summed_) {
        crc_ = static_cast<uint32_t>(crc32_z(crc_, static_cast<const Bytef*>(data), count));
        summed_ += static_cast<int64_t>(count);
    }
    if (position_ < size())
        return;
    // Reached the end after seeks: sum what was skipped.
    unsigned char buffer[16384];
    // In a 100-byte range, seeking to 50 and reading to the end leaves summed_ at 0, so all 100
    // bytes are read again here.
    while (summed_ < size()) {
        const size_t step = static_cast<size_t>(std::min<int64_t>(size() - summed_, sizeof buffer));
        const size_t got = range_.readAt(summed_, buffer, step);
        if (got == 0)
            break;
        crc_ = static_cast<uint32_t>(crc32_z(crc_, buffer, got));
        summed_ += static_cast<int64_t>(got);
    }
    checked_ = true;
    if (summed_ != size() || crc_ != *expectedCrc_)
        failed_ = true;
}

bool KRangeFile::seek(int64_t offset, int whence) {
    int64_t target = seekPosition(offset, whence, tell(), size());
    if (target < 0)
        return false;
    position_ = target;
    return true;
}
