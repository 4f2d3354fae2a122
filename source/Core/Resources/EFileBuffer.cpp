/*
 * Reads a whole file into memory and closes it with a zero byte, so that it can be used as bytes
 * or as text. loadText builds on load and then cuts off a byte-order mark.
 */
#include "Core/Resources/EFileBuffer.h"

#include "Core/Resources/HoLock.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"

#include <cstring>
#include <limits>
#include <new>

bool EFileBuffer::load(std::string_view fileName) {
    std::lock_guard<HoLock> guard(HoLocks::file());
    std::unique_ptr<KResourceFile> file = KResource::open(KResource::fullPath(fileName));
    if (!file)
        return false;
    int64_t length = file->size();
    std::string shown(fileName);
    // Stopping below the 32-bit maximum lets size hold the length and leaves room for the closing
    // zero.
    if (length < 0 || length >= std::numeric_limits<int32_t>::max()) {
        KLog::print("Resource: '%s' is too large", shown.c_str());
        return false;
    }
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
    if (!bytes) {
        KLog::print("Resource: '%s' is too large", shown.c_str());
        return false;
    }
    size_t got = file->read(bytes.get(), static_cast<size_t>(length));
    if (got != static_cast<size_t>(length) || file->failed()) {
        KLog::print("Resource: failed to read '%s'", shown.c_str());
        return false;
    }
    bytes[length] = '\0';
    // The fields change only from here on, after every check has passed, so a failed load keeps
    // the earlier contents.
    data = std::move(bytes);
    size = static_cast<int32_t>(length);
    position = 0;
    return true;
}

bool EFileBuffer::loadText(std::string_view fileName) {
    if (!load(fileName))
        return false;
    if (const size_t mark = KResource::byteOrderMarkLength(std::string_view(data.get(), size_t(size)))) {
        // With size 10 and a mark of 3 bytes, 8 bytes move down (7 of text and the zero) and size
        // becomes 7. The ranges overlap, hence memmove.
        std::memmove(data.get(), data.get() + mark, size_t(size) - mark + 1); // with the closing zero
        size -= int32_t(mark);
    }
    return true;
}
