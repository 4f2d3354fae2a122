/*
 * Indexes a TAR archive once at load, then serves each entry as a plain range of the archive file.
 * readHeaders walks the headers from the start, carrying long names from special entries over to
 * the entries they describe, and records the offset, size and time of regular files. info and open
 * then need only that index. Damage in the first header rejects the archive, while damage further
 * on ends the walk and keeps the entries found so far.
 */
#include "Platform/Files/KTarArchive.h"

#include "Platform/Files/KDataPath.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KRangeFile.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace {

// Headers fill one block each, and entry data is padded to a whole number of blocks.
constexpr int64_t kBlock = 512;
// Limits how much memory a size field in a name or pax entry can make readHeaders allocate.
constexpr int64_t kMaxLongName = 65536;

struct Header {
    unsigned char bytes[kBlock];

    // A field may fill its whole width with no null at the end, so the search for one stops at
    // length.
    std::string text(size_t offset, size_t length) const {
        const char* start = reinterpret_cast<const char*>(bytes + offset);
        return std::string(start, strnlen(start, length));
    }
    bool isZero() const {
        for (unsigned char b : bytes)
            if (b)
                return false;
        return true;
    }
    char type() const { return static_cast<char>(bytes[156]); }
};

// An octal field (blanks and zeros around it allowed), or GNU's base-256 form; -1 when bad.
int64_t number(const Header& h, size_t offset, size_t length) {
    // The top bit of the first byte marks the base-256 form; otherwise the field is octal text, so
    // "00000001750" gives 512 + 448 + 40 = 1000.
    const unsigned char* field = h.bytes + offset;
    if (field[0] & 0x80) {
        if (field[0] != 0x80)
            return -1; // negative or absurdly large
        int64_t value = 0;
        for (size_t i = 1; i < length; ++i) {
            // The value must stay below 2^55 before a shift by 8 bits, which keeps the result
            // below 2^63.
            if (value >> 55)
                return -1;
            value = (value << 8) | field[i];
        }
        return value;
    }
    size_t i = 0;
    while (i < length && field[i] == ' ')
        ++i;
    int64_t value = 0;
    bool digits = false;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
        // Below 2^60, multiplying by 8 and adding at most 7 still fits in 63 bits.
        if (value >> 60)
            return -1;
        value = value * 8 + (field[i] - '0');
        digits = true;
    }
    for (; i < length; ++i)
        if (field[i] != ' ' && field[i] != '\0')
            return -1;
    // A field without digits counts as bad, not as zero.
    return digits ? value : -1;
}

// The stored checksum counts the checksum field as blanks; old writers summed signed bytes.
bool checksumMatches(const Header& h) {
    int64_t stored = number(h, 148, 8);
    int64_t unsignedSum = 0, signedSum = 0;
    for (int64_t i = 0; i < kBlock; ++i) {
        // The checksum field is bytes 148 to 155.
        unsigned char b = (i >= 148 && i < 156) ? ' ' : h.bytes[i];
        unsignedSum += b;
        // The two sums differ only for bytes above 127: 0xE9 adds 233 to one and takes 23 from the
        // other.
        signedSum += static_cast<signed char>(b);
    }
    return stored >= 0 && (stored == unsignedSum || stored == signedSum);
}

// The "path" record of a pax extended header ("<length> <key>=<value>\n" records), if any.
// Records after a malformed one are not read.
std::optional<std::string> paxPath(const std::string& records) {
    std::optional<std::string> path;
    size_t at = 0;
    while (at < records.size()) {
        // At most nine digits are accepted, so the length built below cannot overflow.
        size_t space = records.find(' ', at);
        if (space == std::string::npos || space == at || space - at > 9)
            break;
        size_t length = 0;
        for (size_t i = at; i < space; ++i) {
            if (records[i] < '0' || records[i] > '9')
                return path;
            length = length * 10 + static_cast<size_t>(records[i] - '0');
        }
        // The length covers the whole record: its digits, the space, at least one character and
        // the newline, hence the 3. Comparing with what is left of the text keeps the next index
        // inside it.
        if (length < space - at + 3 || length > records.size() - at || records[at + length - 1] != '\n')
            break;
        // For "19 path=data/a.txt\n", 19 is 2 digits, the space, 15 characters and the newline;
        // the view holds just the 15. A later path record replaces an earlier one.
        const std::string_view record(records.data() + space + 1, at + length - 1 - (space + 1));
        const size_t equals = record.find('=');
        if (equals != std::string_view::npos && record.substr(0, equals) == "path")
            path = std::string(record.substr(equals + 1));
        at += length;
    }
    return path;
}

} // namespace

std::unique_ptr<KTarArchive> KTarArchive::load(const std::string& path) {
    std::unique_ptr<KTarArchive> archive(new KTarArchive);
    archive->path_ = path;
    archive->file_ = KSharedFile::open(path);
    // Anything but a regular file is turned away before its size is relied on.
    if (!archive->file_ || !archive->file_->isRegular() || !archive->readHeaders())
        return nullptr;
    return archive;
}

bool KTarArchive::readHeaders() {
    const int64_t fileSize = file_->size();
    std::string longName;
    bool haveLongName = false;
    std::optional<std::string> entryPath, globalPath; // from pax extended headers
    if (fileSize < kBlock)
        return false;
    // The position moves on inside the body, before any continue, so skipped entries cannot stall
    // the loop.
    for (int64_t position = 0; position + kBlock <= fileSize;) {
        Header h{}; // zeros where a read falls short (the file shrank meanwhile)
        file_->readAt(position, h.bytes, kBlock);
        if (h.isZero()) {
            if (position == 0)
                return false; // zeros are no archive
            break;            // the end marker
        }
        int64_t size = number(h, 124, 12);
        // A header read short is partly zeros, so it normally fails here like a damaged one.
        if (!checksumMatches(h) || size < 0) {
            if (position == 0)
                return false; // not a TAR archive at all
            KLog::print("Resource: damaged header at %lld in '%s'", static_cast<long long>(position), path_.c_str());
            break;
        }
        int64_t data = position + kBlock;
        // Compared by subtraction, since data + size could overflow with a huge size; data itself
        // is at most fileSize.
        if (size > fileSize - data) {
            KLog::print("Resource: truncated entry at %lld in '%s'", static_cast<long long>(position), path_.c_str());
            break;
        }
        // Rounds the data up to whole blocks: 1000 bytes give (1000 + 511) / 512 = 2 blocks, so
        // 1024, and a size of 0 adds nothing.
        position = data + (size + kBlock - 1) / kBlock * kBlock;

        char type = h.type();
        if (type == 'L' || type == 'x' || type == 'g') {
            // GNU: the next entry's long name. pax: records for the next entry ('x') or for
            // every later one ('g').
            if (size > kMaxLongName) {
                if (type != 'L')
                    continue; // records this large carry no name; the entry keeps its own
                // Unlike oversized pax records, a lost long name would leave the next entry under
                // a wrong name, so the walk ends here.
                KLog::print("Resource: damaged header at %lld in '%s'", static_cast<long long>(data - kBlock), path_.c_str());
                break;
            }
            std::string text(static_cast<size_t>(size), '\0');
            // Cut to what was really read, so a short read leaves no padding to parse.
            text.resize(file_->readAt(data, text.data(), static_cast<size_t>(size)));
            if (type == 'L') {
                // The stored name ends with a null that must not become part of it.
                longName = text.substr(0, strnlen(text.c_str(), text.size()));
                haveLongName = true;
            } else if (std::optional<std::string> path = paxPath(text)) {
                (type == 'x' ? entryPath : globalPath) = std::move(path);
            }
            continue;
        }
        // The most specific name wins: a pax path for this entry, then a GNU long name, then the
        // global pax path, then the header's own fields.
        std::string rawName;
        if (entryPath) {
            rawName = *entryPath;
        } else if (haveLongName) {
            rawName = longName;
        } else if (globalPath) {
            rawName = *globalPath;
        } else {
            rawName = h.text(0, 100);
            std::string prefix = h.text(345, 155);
            // The prefix belongs to the POSIX layout, whose version field starts with '0'. GNU
            // headers also begin with "ustar" but use that area for other data. A prefix
            // "data/scenes" and a name "hall.png" give "data/scenes/hall.png".
            if (std::memcmp(h.bytes + 257, "ustar", 5) == 0 && !prefix.empty() && h.bytes[263] == '0')
                rawName = prefix + "/" + rawName;
        }
        // These names apply to one entry, so they are cleared even when that entry is skipped
        // below; globalPath stays for later entries.
        haveLongName = false;
        entryPath.reset();
        // '0' and the older null byte mark regular files, and '7' marks contiguous ones, which are
        // read the same way.
        if (type != '0' && type != '\0' && type != '7')
            continue; // folders, links, pax and other special entries
        std::optional<std::string> name = KDataPath::entryName(rawName);
        if (!name) {
            KLog::print("Resource: skipped entry '%s' in '%s' (bad name)", rawName.c_str(), path_.c_str());
            continue;
        }
        // An unreadable time is stored as -1 and does not reject the entry, since info only mixes
        // it into the stamp.
        entries_.emplace(*name, Entry{data, size, number(h, 136, 12)});
        indexFolded(*name);
    }
    return true;
}

std::vector<std::string> KTarArchive::entryNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_)
        names.push_back(entry.first);
    return names;
}

bool KTarArchive::info(const std::string& name, KFileInfo& info) const {
    auto it = entries_.find(name);
    if (it == entries_.end())
        return false;
    info.size = it->second.size;
    // The offset and time join the archive's own stamp, so entries of one archive get different
    // inputs even when their times are equal.
    info.stamp = entryStamp(file_->stamp(), static_cast<uint64_t>(it->second.offset), static_cast<uint64_t>(it->second.mtime));
    return true;
}

std::unique_ptr<KResourceFile> KTarArchive::open(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end())
        return nullptr;
    // TAR data is not compressed, so the range can be read directly. The format has no checksum
    // for entry data, so none is passed and only a short read marks the file failed.
    return std::make_unique<KRangeFile>(KFileRange(file_, it->second.offset, it->second.size));
}
