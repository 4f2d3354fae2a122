#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// An open file of the file layer: an archive entry or a file of the program's folder.
// Each open file is independent (its own position), so several threads may read their own
// files at the same time.
class KResourceFile {
public:
    virtual ~KResourceFile() = default;

    // Reads up to n bytes at the current position; returns how many were read (0 at the end).
    // A short read before the end means the data is damaged: failed() then answers true.
    virtual size_t read(void* dst, size_t n) = 0;
    // whence is SEEK_SET, SEEK_CUR or SEEK_END; false (position unchanged) outside 0..size.
    virtual bool seek(int64_t offset, int whence = SEEK_SET) = 0;
    virtual int64_t tell() const = 0;
    virtual int64_t size() const = 0;
    bool failed() const { return failed_; }

    // The absolute position a seek from position asks for, or -1 when it falls outside
    // 0..size (or whence is none of the three). Serves every seekable source of bytes.
    static int64_t seekPosition(int64_t offset, int whence, int64_t position, int64_t size);

protected:
    bool failed_ = false;
};
