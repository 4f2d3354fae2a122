/*
 * Serves sound bytes from memory: read copies at most what is left after position_ and moves it
 * on, and seek sets it through the file layer's position rule.
 */
#include "Platform/Audio/KSoundData.h"

#include "Platform/Files/KResourceFile.h"

#include <cstring>

size_t KMemorySoundData::read(void* buffer, size_t size) {
    size_t left = bytes_.size() - static_cast<size_t>(position_);
    size_t n = size < left ? size : left;
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += static_cast<int64_t>(n);
    return n;
}

bool KMemorySoundData::seek(int64_t offset, int whence) {
    int64_t target = KResourceFile::seekPosition(offset, whence, position_, size());
    // A refused target leaves position_ as it was.
    if (target < 0)
        return false;
    position_ = target;
    return true;
}
