#pragma once

#include "Platform/Files/KFileRange.h"
#include "Platform/Files/KResourceArchive.h"

#include <mutex>
#include <unordered_map>
#include <vector>

// A mounted ZIP archive. minizip reads the directory and the local headers; entry bytes are
// read straight from the file, decrypted (traditional PKWARE encryption) and inflated here,
// so each open entry is independent of the others.
class KZipArchive : public KResourceArchive {
public:
    // Null when the file is not a ZIP archive. Entries with bad sizes or names are skipped
    // (logged); the password opens encrypted entries.
    static std::unique_ptr<KZipArchive> load(const std::string& path, const std::string& password);
    ~KZipArchive() override;

    const std::string& path() const override { return path_; }
    bool info(const std::string& name, KFileInfo& info) const override;
    std::unique_ptr<KResourceFile> open(const std::string& name) const override;
    bool contains(const std::string& name) const override { return entries_.count(name) != 0; }
    size_t entryCount() const { return entries_.size(); }
    // Every entry's data name, in no particular order.
    std::vector<std::string> entryNames() const;

private:
    struct Entry {
        uint64_t directoryPosition = 0; // minizip's position of the entry in the directory
        uint64_t fileNumber = 0;
        int64_t compressedSize = 0;
        int64_t size = 0;
        uint32_t crc = 0;
        uint32_t dosDate = 0;
        unsigned flag = 0;
        unsigned method = 0;
    };

    KZipArchive() = default;
    bool readDirectory();
    bool acceptEntry(const std::string& rawName, Entry& entry);
    int64_t dataOffset(const std::string& name, const Entry& entry) const;

    std::string path_;
    std::string password_;
    std::shared_ptr<KSharedFile> file_;
    std::unordered_map<std::string, Entry> entries_;
    mutable std::mutex zipLock_; // guards zip_ and the offsets found so far
    void* zip_ = nullptr;
    mutable std::unordered_map<std::string, int64_t> dataOffsets_;
};
