#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

// A whole file in memory: size bytes followed by one zero byte, read through the file layer
// (mounted archives first, then the program's folder), under the process-wide file lock.
class EFileBuffer {
public:
    EFileBuffer() = default;
    EFileBuffer(EFileBuffer&&) = default;
    EFileBuffer& operator=(EFileBuffer&&) = default;

    // True when the file was read whole. False when it cannot be opened or read: the fields
    // are then left as they were.
    bool load(std::string_view fileName);
    // As load, for a text file: a UTF-8 byte-order mark at its start is left out
    // (KResource::byteOrderMarkLength). Every reader of text files loads through here.
    bool loadText(std::string_view fileName);

    // The bytes as text ("" before a load).
    const char* text() const { return data ? data.get() : ""; }

    int32_t size = 0;
    int32_t position = 0; // for readers that walk the bytes; 0 after a load
    std::unique_ptr<char[]> data;
};
