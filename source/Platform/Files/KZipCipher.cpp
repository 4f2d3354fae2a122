/*
 * Runs ZIP encryption through the C routines. The constructor derives three keys from the
 * password, and decode and encode advance them with each byte, so an entry's bytes must pass
 * through one object once and in order.
 */
#include "Platform/Files/KZipCipher.h"

#include "Platform/Files/KZipCryptRoutines.h"

#include <array>
#include <zlib.h>

namespace {

// crypt.h wants the CRC table as unsigned long; zlib's entries may be narrower.
const unsigned long* crcTable() {
    static const std::array<unsigned long, 256> table = [] {
        std::array<unsigned long, 256> t{};
        const z_crc_t* zlibTable = get_crc_table();
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = zlibTable[i];
        return t;
    }();
    return table.data();
}

} // namespace

KZipCipher::KZipCipher(const std::string& password) { kzipInitKeys(keys_, crcTable(), password.c_str()); }

void KZipCipher::decode(unsigned char* data, size_t n) { kzipDecode(keys_, crcTable(), data, n); }

void KZipCipher::encode(unsigned char* data, size_t n) { kzipEncode(keys_, crcTable(), data, n); }

unsigned char KZipCipher::checkByte(uint32_t crc, uint32_t dosDate, unsigned flag) {
    // A CRC of 0xA1B2C3D4 gives 0xA1; with bit 3 set, a dosDate of 0x5A216C80 gives 0x6C.
    if (flag & 8)
        return static_cast<unsigned char>((dosDate >> 8) & 0xff);
    return static_cast<unsigned char>(crc >> 24);
}
