/*
 * Serves a video clip's bytes from one file of the file layer. open() must succeed first: until
 * then read and position give 0 and seek does nothing.
 */
#include "Core/Media/HoTheoraKanjiDataSource.h"

#include "Platform/Files/KResource.h"

HoTheoraKanjiDataSource::HoTheoraKanjiDataSource(const std::string& path) : path_(path), name_(path) {}

HoTheoraKanjiDataSource::~HoTheoraKanjiDataSource() = default;

bool HoTheoraKanjiDataSource::open() {
    file_ = KResource::open(KResource::fullPath(path_));
    if (!file_)
        return false;
    int64_t size = file_->size();
    // size_ is unsigned, so a negative size becomes 0 here instead of a huge number.
    size_ = size > 0 ? static_cast<uint64_t>(size) : 0;
    return true;
}

size_t HoTheoraKanjiDataSource::read(void* buffer, size_t count) {
    if (!file_)
        return 0;
    // The result is the distance the file position moved: from 100 to 164 gives 64, even when 4096
    // bytes were asked for.
    int64_t before = file_->tell();
    file_->read(buffer, count);
    // Only what actually arrived counts, also when damaged data cut the read short.
    int64_t after = file_->tell();
    return after > before ? static_cast<size_t>(after - before) : 0;
}

void HoTheoraKanjiDataSource::seek(uint64_t position) {
    if (file_)
        file_->seek(static_cast<int64_t>(position), SEEK_SET);
}

uint64_t HoTheoraKanjiDataSource::position() const {
    if (!file_)
        return 0;
    int64_t at = file_->tell();
    return at > 0 ? static_cast<uint64_t>(at) : 0;
}
