#pragma once

#include "Platform/Files/KFileRange.h"
#include "Platform/Files/KResourceFile.h"

#include <optional>

// An open file whose bytes lie plainly in a range of a file on disk: a disk file, a TAR
// entry or a stored ZIP entry. Seeks are free. With an expected CRC-32 (stored ZIP entries),
// a read that reaches the end checks the whole range and fails the file when it differs.
class KRangeFile : public KResourceFile {
public:
    explicit KRangeFile(KFileRange range, std::optional<uint32_t> crc = std::nullopt)
        : range_(std::move(range)), expectedCrc_(crc) {}

    size_t read(void* dst, size_t n) override;
    bool seek(int64_t offset, int whence = SEEK_SET) override;
    int64_t tell() const override { return position_; }
    int64_t size() const override { return range_.length(); }

private:
    // Sums what was just read when it follows on from the bytes summed so far, then at the end
    // the rest of the range (once), and compares.
    void checkCrc(const void* data, size_t count, int64_t at);

    KFileRange range_;
    int64_t position_ = 0;
    std::optional<uint32_t> expectedCrc_;
    uint32_t crc_ = 0;
    int64_t summed_ = 0; // bytes from the start that crc_ covers
    bool checked_ = false;
};
