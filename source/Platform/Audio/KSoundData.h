#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The bytes behind a sound: a memory block or anything else that can be read and sought. Decoders pull from it
// through these four operations only, so any source the file layer offers can feed them.
class KSoundData {
public:
    virtual ~KSoundData() = default;
    // Up to size bytes into buffer; returns how many were read (0 at the end).
    virtual size_t read(void* buffer, size_t size) = 0;
    // whence is SEEK_SET, SEEK_CUR or SEEK_END; false when the position is outside the data.
    virtual bool seek(int64_t offset, int whence) = 0;
    virtual int64_t tell() const = 0;
    virtual int64_t size() const = 0;
};

// Owns a copy of the bytes.
class KMemorySoundData : public KSoundData {
public:
    explicit KMemorySoundData(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit KMemorySoundData(const std::vector<uint8_t>& bytes) : bytes_(bytes.begin(), bytes.end()) {}
    size_t read(void* buffer, size_t size) override;
    bool seek(int64_t offset, int whence) override;
    int64_t tell() const override { return position_; }
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }

private:
    std::string bytes_;
    int64_t position_ = 0;
};
