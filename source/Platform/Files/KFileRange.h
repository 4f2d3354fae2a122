#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct stat;

// A read-only file descriptor shared by an archive and the files opened from it, so an open
// file stays readable after its archive is dropped. Reads use pread: no shared position.
class KSharedFile {
public:
    static std::shared_ptr<KSharedFile> open(const std::string& path);
    ~KSharedFile();
    KSharedFile(const KSharedFile&) = delete;
    KSharedFile& operator=(const KSharedFile&) = delete;

    int64_t size() const { return size_; }
    // Modification time in nanoseconds (never 0 for an existing file).
    int64_t stamp() const { return stamp_; }
    static int64_t stampOf(const struct stat& st);
    bool isRegular() const { return regular_; }
    // Reads up to n bytes at offset; fewer at the end of the file or on an error.
    size_t readAt(int64_t offset, void* dst, size_t n) const;

private:
    KSharedFile(int fd) : fd_(fd) {}
    int fd_;
    int64_t size_ = 0;
    int64_t stamp_ = 0;
    bool regular_ = false;
};

// A byte range [offset, offset + length) of a shared file; reads never leave the range.
class KFileRange {
public:
    KFileRange() = default;
    KFileRange(std::shared_ptr<KSharedFile> file, int64_t offset, int64_t length)
        : file_(std::move(file)), offset_(offset), length_(length) {}

    int64_t length() const { return length_; }
    size_t readAt(int64_t position, void* dst, size_t n) const;

private:
    std::shared_ptr<KSharedFile> file_;
    int64_t offset_ = 0;
    int64_t length_ = 0;
};
