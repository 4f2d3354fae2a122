#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The traditional PKWARE encryption of ZIP entries: a 12-byte header, then the data, both
// run through a key stream that the plain bytes themselves advance.
class KZipCipher {
public:
    static constexpr size_t kHeaderSize = 12;

    explicit KZipCipher(const std::string& password);

    void decode(unsigned char* data, size_t n);
    void encode(unsigned char* data, size_t n);

    // The byte the last header byte must decode to: the top byte of the CRC, or of the DOS
    // time when the sizes follow the data (general purpose flag bit 3).
    static unsigned char checkByte(uint32_t crc, uint32_t dosDate, unsigned flag);

private:
    unsigned long keys_[3];
};
