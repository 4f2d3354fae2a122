#pragma once

#include "Platform/Files/KFileRange.h"
#include "Platform/Files/KResourceFile.h"

// An open file whose bytes lie plainly in a range of a file on disk: a disk file, a TAR
// entry or a stored ZIP entry. Seeks are free.
class KRangeFile : public KResourceFile {
public:
    explicit KRangeFile(KFileRange range) : range_(std::move(range)) {}

    size_t read(void* dst, size_t n) override;
    bool seek(int64_t offset, int whence = SEEK_SET) override;
    int64_t tell() const override { return position_; }
    int64_t size() const override { return range_.length(); }

private:
    KFileRange range_;
    int64_t position_ = 0;
};
