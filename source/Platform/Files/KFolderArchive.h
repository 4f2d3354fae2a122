#pragma once

#include "Platform/Files/KResourceArchive.h"

#include <mutex>
#include <unordered_map>
#include <vector>

// The program's folder, the last place the file layer looks.
class KFolderArchive : public KResourceArchive {
public:
    explicit KFolderArchive(std::string folder) : folder_(std::move(folder)) {}

    const std::string& path() const override { return folder_; }
    bool info(const std::string& name, KFileInfo& info) const override;
    std::unique_ptr<KResourceFile> open(const std::string& name) const override;
    bool contains(const std::string& name) const override;
    // Walks the name's parts through each folder's case-folded listing (kept per folder until
    // the folder changes), trying a part's exact spelling first; where several folders differ
    // only in case ("Data" and "data"), each is tried in turn.
    std::string resolve(const std::string& name) const override;

private:
    struct Listing {
        int64_t stamp = 0;
        // A folder's time stamp moves in coarse steps, so a listing read soon after a change
        // could miss a second change within the same step: such a listing is read again.
        bool settled = false;
        std::unordered_map<std::string, std::vector<std::string>> folded; // spellings in name order
    };

    std::string diskPath(const std::string& name) const { return folder_ + "/" + name; }
    // The folder's spellings of one part, the exact one first; empty when it holds none.
    std::vector<std::string> spellingsOf(const std::string& folder, std::string_view part) const;
    // Extends `found` (a relative path that exists) by the parts of name from `start` on.
    bool walk(const std::string& name, size_t start, std::string& found) const;

    std::string folder_;
    mutable std::mutex listingsLock_;
    mutable std::unordered_map<std::string, Listing> listings_; // by full folder path
};
