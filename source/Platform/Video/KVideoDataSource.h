#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where a clip's bytes come from. The engine supplies one over its file layer so clips play
// from inside data archives; the player reads it only from its worker thread once the clip
// is made.
class KVideoDataSource {
public:
    virtual ~KVideoDataSource() = default;
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual size_t read(void* buffer, size_t count) = 0;
    // A name for log lines.
    virtual std::string description() const = 0;
    virtual void seek(uint64_t position) = 0;
    virtual uint64_t size() const = 0;
    virtual uint64_t position() const = 0;
};

// A plain file on disk (tools, benchmarks and tests that bypass the file layer).
class KVideoFileDataSource : public KVideoDataSource {
public:
    explicit KVideoFileDataSource(const std::string& path);
    ~KVideoFileDataSource() override;
    KVideoFileDataSource(const KVideoFileDataSource&) = delete;
    KVideoFileDataSource& operator=(const KVideoFileDataSource&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    size_t read(void* buffer, size_t count) override;
    std::string description() const override { return path_; }
    void seek(uint64_t position) override;
    uint64_t size() const override { return size_; }
    uint64_t position() const override;

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
};
