#pragma once

#include "Platform/Files/KFileRange.h"
#include "Platform/Files/KResourceArchive.h"

#include <unordered_map>
#include <vector>

// A mounted TAR archive (ustar, GNU and pax forms; GNU long names and the "path" of pax
// extended headers, per entry and global, are followed; other pax records are ignored). Entries are stored plainly, so an open entry is a range of the archive file.
class KTarArchive : public KResourceArchive {
public:
    // Null when the file does not start with a valid TAR header. A damaged or truncated
    // archive keeps the entries before the damage.
    static std::unique_ptr<KTarArchive> load(const std::string& path);

    const std::string& path() const override { return path_; }
    bool info(const std::string& name, KFileInfo& info) const override;
    std::unique_ptr<KResourceFile> open(const std::string& name) const override;
    bool contains(const std::string& name) const override { return entries_.count(name) != 0; }
    size_t entryCount() const { return entries_.size(); }
    // Every entry's data name, in no particular order.
    std::vector<std::string> entryNames() const;

private:
    struct Entry {
        int64_t offset = 0;
        int64_t size = 0;
        int64_t mtime = 0;
    };

    KTarArchive() = default;
    bool readHeaders();

    std::string path_;
    std::shared_ptr<KSharedFile> file_;
    std::unordered_map<std::string, Entry> entries_;
};
