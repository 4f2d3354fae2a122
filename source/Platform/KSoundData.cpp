/*
 * Reads and seeks within sound bytes held in memory. Seeks accept only positions from 0 to the
 * size, which keeps the remaining-bytes subtraction in read from wrapping; a read at the end
 * returns 0.
 */
#include "Platform/KSoundData.h"

#include <cstring>

namespace {

// The absolute position a seek asks for, or -1 when it leaves 0..size.
int64_t seekTarget(int64_t offset, int whence, int64_t position, int64_t size) {
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : whence == SEEK_END ? size : -1;
    if (base < 0)
        return -1;
    // Comparing with the room left avoids an overflowing sum for huge positive offsets.
    if ((offset > 0 && offset > size - base) || base + offset < 0)
        return -1;
    return base + offset;
}

} // namespace

size_t KMemorySoundData::read(void* buffer, size_t size) {
    size_t left = bytes_.size() - static_cast<size_t>(position_);
    size_t n = size < left ? size : left;
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += static_cast<int64_t>(n);
    return n;
}

bool KMemorySoundData::seek(int64_t offset, int whence) {
    int64_t target = seekTarget(offset, whence, position_, size());
    if (target < 0)
        return false;
    position_ = target;
    return true;
}
