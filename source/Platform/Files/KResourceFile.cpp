/*
 * Turns a seek request into an absolute position, comparing before adding so a huge offset cannot
 * overflow.
 */
#include "Platform/Files/KResourceFile.h"

int64_t KResourceFile::seekPosition(int64_t offset, int whence, int64_t position, int64_t size) {
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : whence == SEEK_END ? size : -1;
    if (base < 0)
        return -1;
    if ((offset > 0 && offset > size - base) || base + offset < 0)
        return -1;
    return base + offset;
}
