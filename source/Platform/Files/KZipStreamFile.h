#pragma once

#include "Platform/Files/KFileRange.h"
#include "Platform/Files/KResourceFile.h"
#include "Platform/Files/KZipCipher.h"

#include <memory>
#include <optional>
#include <string>
#include <zlib.h>

// A ZIP entry that must be decoded on the way: deflated, encrypted, or both. Reads go
// forward; a seek backwards starts the entry over. The CRC is checked once the last byte
// has been produced.
class KZipStreamFile : public KResourceFile {
public:
    struct Entry {
        KFileRange raw;       // the entry's bytes as stored (with the 12-byte header if encrypted)
        bool deflated = false;
        int64_t size = 0;     // uncompressed size
        uint32_t crc = 0;
        std::optional<KZipCipher> cipher; // keys before the header, when encrypted
        unsigned char checkByte = 0;
    };

    // Null when the password does not match the header (logged by the caller).
    static std::unique_ptr<KZipStreamFile> open(Entry entry);
    ~KZipStreamFile() override;

    size_t read(void* dst, size_t n) override;
    bool seek(int64_t offset, int whence = SEEK_SET) override;
    int64_t tell() const override { return position_; }
    int64_t size() const override { return entry_.size; }

private:
    explicit KZipStreamFile(Entry entry);
    bool restart();
    size_t readRaw(unsigned char* dst, size_t n);
    size_t produce(unsigned char* dst, size_t n);
    void fail();

    Entry entry_;
    std::optional<KZipCipher> cipher_;
    int64_t rawPosition_ = 0;
    int64_t position_ = 0;
    uLong crc_ = 0;
    z_stream zs_{};
    bool inflateReady_ = false;
    std::unique_ptr<unsigned char[]> input_;
    size_t inputSize_ = 0;
};
