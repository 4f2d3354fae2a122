#pragma once

#include "Core/Base/Containers/EArray.h"

#include <cstddef>
#include <memory>
#include <vector>

// One 64 KB page of stored texts, each followed by its zero.
struct EStringBufferInstance {
    static constexpr int kSize = 65536;
    char text[kSize];
};

// Stores texts for good: every copy stays valid, unmoved, as long as the buffer. A text goes
// into the oldest page with room (the last byte of a page is never used); a new page is
// opened when none has room. Pages are freed only with the buffer. Takes no lock.
class EStringBuffer {
public:
    EStringBuffer() = default;
    EStringBuffer(const EStringBuffer&) = delete;
    EStringBuffer& operator=(const EStringBuffer&) = delete;
    ~EStringBuffer();

    // A lasting copy of text; null for a null text.
    const char* store(const char* text);
    const char* store(const char* text, size_t length);

    int pageCount() const { return pages_.count(); }
    int usedBytes(int page) const { return used_.get(page); }

private:
    EArray<EStringBufferInstance*, 0> pages_;
    // Used counts beside the pages, so finding room reads one small array.
    EArray<int, 0> used_;
    // Texts too long for any page get a block of their own.
    std::vector<std::unique_ptr<char[]>> oversized_;
};
