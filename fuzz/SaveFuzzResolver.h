#pragma once

#include "Core/Saves/HoBinaryArchive.h"
#include "PoolSaveResolver.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The save file a fuzz input stands for. Random bytes almost never pass the check bytes, so an
// input whose first byte is even is not taken as the file itself: its bytes are cut into records
// (a length byte, then the bytes) that the archive's own writer stores.
inline std::string saveFileFromInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return std::string();
    if (data[0] & 1)
        return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    HoBinaryArchive writer(nullptr);
    writer.beginWrite();
    for (size_t i = 1; i < size;) {
        size_t length = data[i++];
        length = length < size - i ? length : size - i;
        writer.transferBytes(const_cast<uint8_t*>(data + i), static_cast<int>(length));
        i += length;
    }
    return writer.bytes();
}
