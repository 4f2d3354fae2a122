/*
 * Resolves a seek request to an absolute position, giving -1 for an unknown origin or a target
 * outside 0..size.
 */
#include "Platform/KResourceFile.h"

int64_t KResourceFile::seekTarget(int64_t offset, int whence) const {
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = tell();
    else if (whence == SEEK_END)
        base = size();
    else if (whence != SEEK_SET)
        return -1;
    int64_t target = base + offset;
    return (target < 0 || target > size()) ? -1 : target;
}
