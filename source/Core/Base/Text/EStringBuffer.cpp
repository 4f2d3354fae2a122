/*
 * Packs zero-terminated copies into fixed-size pages, first fit, and gives long texts arrays of
 * their own. Neither is moved or freed before the buffer dies, so returned pointers hold until
 * then.
 */
#include "Core/Base/Text/EStringBuffer.h"

#include <cstring>

EStringBuffer::~EStringBuffer() { pages_.deleteAll(); }

const char* EStringBuffer::store(const char* text) { return text ? store(text, std::strlen(text)) : nullptr; }

const char* EStringBuffer::store(const char* text, size_t length) {
    if (!text)
        return nullptr;
    char* copy = nullptr;
    if (length + 1 >= size_t(EStringBufferInstance::kSize)) {
        oversized_.emplace_back(new char[length + 1]);
        copy = oversized_.back().get();
    } else {
        int needed = int(length) + 1;
        int page = 0;
        // used_ runs parallel to pages_. Longer texts were taken out above by the same limit, so a
        // new page has room.
        while (page < used_.count() && used_[page] + needed >= EStringBufferInstance::kSize)
            ++page;
        if (page == pages_.count()) {
            pages_.append(new EStringBufferInstance);
            used_.append(0);
        }
        copy = pages_[page]->text + used_[page];
        used_[page] += needed;
    }
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

