#pragma once

#include "Platform/Video/KVideoDataSource.h"

#include <memory>
#include <string>

class KResourceFile;

// A video's bytes read through the file layer, so clips play from inside the data archives
// like every other file.
class HoTheoraKanjiDataSource : public KVideoDataSource {
public:
    explicit HoTheoraKanjiDataSource(const std::string& path);
    ~HoTheoraKanjiDataSource() override;

    // Opens the file (archives first); false when there is none. The size comes from the
    // file layer's file information (0 when it has none).
    bool open();

    size_t read(void* buffer, size_t count) override;
    std::string description() const override { return name_; }
    void seek(uint64_t position) override;
    uint64_t size() const override { return size_; }
    uint64_t position() const override;

    const std::string& path() const { return path_; }

private:
    std::unique_ptr<KResourceFile> file_;
    std::string path_;
    std::string name_;
    uint64_t size_ = 0;
};
