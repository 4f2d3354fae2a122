#pragma once

#include "Platform/Files/KResourceFile.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

// What the file layer knows of a file without opening it.
struct KFileInfo {
    int64_t size = 0;
    // Changes when the file changes; never 0 for a file that exists.
    int64_t stamp = 0;
};

// One source of game data: a mounted archive or the program's folder. Names given to it are
// canonical data names ("data/game.cfg", see KDataPath). An archive is immutable once made,
// so threads may use it at the same time.
//
// Game data names its files without regard to ASCII case ("Data/Scenes/Hall.png" and
// "data/scenes/hall.png" are one file). info, open and contains take the archive's own
// spelling; resolve finds that spelling for a name that differs only in case.
class KResourceArchive {
public:
    virtual ~KResourceArchive() = default;

    virtual const std::string& path() const = 0;
    virtual bool info(const std::string& name, KFileInfo& info) const = 0;
    // Null when the archive does not hold the name, or when the entry cannot be read (logged).
    virtual std::unique_ptr<KResourceFile> open(const std::string& name) const = 0;
    // Whether the archive holds the name at all (an entry that fails to open still hides the
    // archives behind it).
    virtual bool contains(const std::string& name) const = 0;
    // The archive's spelling of a name that equals it without regard to ASCII case (the first
    // entry indexed wins among several); empty when there is none. Callers try the exact name
    // first: an exact match always wins.
    virtual std::string resolve(const std::string& name) const;

    // Data names with A-Z turned to a-z; other bytes (UTF-8 included) stay as they are.
    static std::string foldCase(std::string_view name);

protected:
    // Adds an entry's name to the case-folded index (while the archive is being made).
    void indexFolded(const std::string& name) { folded_.emplace(foldCase(name), name); }

    // An entry's stamp: the archive file's own stamp mixed with what identifies the entry's
    // content, so it changes when either does.
    static int64_t entryStamp(int64_t archiveStamp, uint64_t a, uint64_t b) {
        uint64_t h = static_cast<uint64_t>(archiveStamp);
        for (uint64_t v : {a, b}) {
            h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h = (h ^ (h >> 31)) * 0xbf58476d1ce4e5b9ULL;
        }
        return h == 0 ? 1 : static_cast<int64_t>(h);
    }

private:
    std::unordered_map<std::string, std::string> folded_; // folded name -> the entry's own name
};
