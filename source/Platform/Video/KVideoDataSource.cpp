/*
 * Serves a clip's bytes from a stdio file, measuring its size once at opening. If the open fails,
 * reads return 0 bytes, seeks do nothing, and size and position stay 0.
 */
#include "Platform/Video/KVideoDataSource.h"

KVideoFileDataSource::KVideoFileDataSource(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return;
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        long end = std::ftell(file_);
        size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    // Measuring left the file position at the end, so it has to go back before the first read.
    std::fseek(file_, 0, SEEK_SET);
}

KVideoFileDataSource::~KVideoFileDataSource() {
    if (file_)
        std::fclose(file_);
}

size_t KVideoFileDataSource::read(void* buffer, size_t count) {
    return file_ ? std::fread(buffer, 1, count, file_) : 0;
}

void KVideoFileDataSource::seek(uint64_t position) {
    if (file_)
        std::fseek(file_, static_cast<long>(position), SEEK_SET);
}

uint64_t KVideoFileDataSource::position() const {
    if (!file_)
        return 0;
    long at = std::ftell(file_);
    return at > 0 ? static_cast<uint64_t>(at) : 0;
}
