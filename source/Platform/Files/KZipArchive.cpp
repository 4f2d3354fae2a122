/*
 * Mounts a ZIP file. load opens it as a shared file and lets minizip read the directory through
 * the stream callbacks; readDirectory turns each record into an Entry, and acceptEntry checks it
 * before it enters the name map. open asks dataOffset where an entry's bytes begin, then returns
 * either a plain range of the archive or a KZipStreamFile that decodes on the way. minizip's
 * handle has a single current entry, so dataOffset moves it under zipLock_, while entry data is
 * read without the handle.
 */
#include "Platform/Files/KZipArchive.h"

#include "Platform/Files/KDataPath.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KRangeFile.h"
#include "Platform/Files/KZipStreamFile.h"

#include <minizip/unzip.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// minizip reads through these, over our shared descriptor, so it sees the very file we read.
// It reads headers a few bytes at a time, hence the read-ahead buffer.
// The buffer is no bigger than the file and left unfilled: an archive is opened once per file
// read from it.
struct ArchiveStream {
    static constexpr size_t kMaxBuffer = 64 * 1024;
    // A 10000-byte archive gets a 10000-byte buffer, a 5 MB one gets 65536 bytes. The lower bound
    // of 1 keeps the buffer from having no room at all when the file is empty.
    explicit ArchiveStream(const KSharedFile* shared)
        : file(shared), bufferSize(static_cast<size_t>(std::clamp<int64_t>(shared->size(), 1, kMaxBuffer))),
          buffer(std::make_unique_for_overwrite<char[]>(bufferSize)) {}
    const KSharedFile* file;
    uint64_t position = 0;
    size_t bufferSize;
    std::unique_ptr<char[]> buffer;
    uint64_t bufferStart = 0;
    size_t bufferLength = 0;
};

voidpf ZCALLBACK streamOpen(voidpf opaque, const void*, int mode) {
    // A mode that includes writing, alone or with reading, is refused, since these streams can
    // only read.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // The stream borrows the KSharedFile that load put in the function table, so that file must
    // outlive minizip's handle.
    return new ArchiveStream(static_cast<const KSharedFile*>(opaque));
}

// Copies from the buffer and refills it whenever position lies outside the buffered window.
// Returns fewer bytes than asked for when the file ends first.
uLong ZCALLBACK streamRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<ArchiveStream*>(stream);
    auto* out = static_cast<char*>(buf);
    uLong done = 0;
    while (done < size) {
        // A new stream has an empty window, so its first read lands here. A window of 4096 bytes
        // starting at 1000 serves positions 1000 to 5095.
        if (s->position < s->bufferStart || s->position >= s->bufferStart + s->bufferLength) {
            if (size - done >= s->bufferSize) { // large reads bypass the buffer
                size_t got = s->file->readAt(static_cast<int64_t>(s->position), out + done, size - done);
                s->position += got;
                return done + static_cast<uLong>(got);
            }
            s->bufferStart = s->position;
            s->bufferLength = s->file->readAt(static_cast<int64_t>(s->position), s->buffer.get(), s->bufferSize);
            if (s->bufferLength == 0)
                break;
        }
        size_t offset = static_cast<size_t>(s->position - s->bufferStart);
        size_t chunk = std::min<size_t>(size - done, s->bufferLength - offset);
        std::memcpy(out + done, s->buffer.get() + offset, chunk);
        done += static_cast<uLong>(chunk);
        s->position += chunk;
    }
    return done;
}

uLong ZCALLBACK streamWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK streamTell(voidpf, voidpf stream) { return static_cast<ArchiveStream*>(stream)->position; }

long ZCALLBACK streamSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<ArchiveStream*>(stream);
    uint64_t size = static_cast<uint64_t>(s->file->size());
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR ? s->position : origin == ZLIB_FILEFUNC_SEEK_END ? size : 0;
    uint64_t target = base + offset; // minizip passes negative offsets wrapped round
    // With position at 100, an offset of -20 arrives as 2^64 - 20 and the sum wraps to 80. A step
    // to before the start wraps to a huge value, so this one test catches both ends; the end of
    // the file itself is a valid target.
    if (target > size)
        return -1;
    // The buffer is left as it is: streamRead compares position with the window, so a short seek
    // inside it costs no file read.
    s->position = target;
    return 0;
}

int ZCALLBACK streamClose(voidpf, voidpf stream) {
    // Frees the stream and its buffer only; the shared file belongs to the archive.
    delete static_cast<ArchiveStream*>(stream);
    return 0;
}

int ZCALLBACK streamError(voidpf, voidpf) { return 0; }

constexpr unsigned kMethodStored = 0;
constexpr unsigned kMethodDeflated = 8;
constexpr unsigned kFlagEncrypted = 1;
constexpr unsigned kFlagStrongEncryption = 0x40;
// Deflate never expands data by more than about 1032 to 1.
constexpr int64_t kMaxDeflateRatio = 1100;

} // namespace

KZipArchive::~KZipArchive() {
    // The handle is closed in the destructor's body, while file_, to which its stream holds a raw
    // pointer, still exists. Members are destroyed after the body.
    if (zip_)
        unzClose(zip_);
}

std::unique_ptr<KZipArchive> KZipArchive::load(const std::string& path, const std::string& password) {
    std::unique_ptr<KZipArchive> archive(new KZipArchive);
    archive->path_ = path;
    archive->password_ = password;
    archive->file_ = KSharedFile::open(path);
    if (!archive->file_ || !archive->file_->isRegular())
        return nullptr;
    zlib_filefunc64_def functions{streamOpen, streamRead, streamWrite, streamTell, streamSeek,
                                  streamClose, streamError, archive->file_.get()};
    // The path is only a name here: streamOpen ignores it and reads through the shared file from
    // the table.
    archive->zip_ = unzOpen2_64(path.c_str(), &functions);
    // Dropping the half-built archive runs its destructor, which closes the handle if minizip did
    // open it.
    if (!archive->zip_ || !archive->readDirectory())
        return nullptr;
    return archive;
}

bool KZipArchive::readDirectory() {
    int status = unzGoToFirstFile(zip_);
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        // The first call fetches only the numbers, because size_filename is needed to size the
        // name buffer for the second call.
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        std::vector<char> name(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(zip_, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // The directory position lets dataOffset return straight to this record later, without a
        // search by name.
        unz64_file_pos position{};
        unzGetFilePos64(zip_, &position);
        Entry entry;
        entry.directoryPosition = position.pos_in_zip_directory;
        entry.fileNumber = position.num_of_file;
        entry.compressedSize = static_cast<int64_t>(info.compressed_size);
        entry.size = static_cast<int64_t>(info.uncompressed_size);
        entry.crc = static_cast<uint32_t>(info.crc);
        entry.dosDate = static_cast<uint32_t>(info.dosDate);
        entry.flag = static_cast<unsigned>(info.flag);
        entry.method = static_cast<unsigned>(info.compression_method);
        // Built with its explicit length, so a zero byte inside the name reaches acceptEntry
        // instead of cutting the name short.
        acceptEntry(std::string(name.data(), info.size_filename), entry);
        status = unzGoToNextFile(zip_);
    }
    // A directory that breaks off half-way keeps the entries read so far.
    return status == UNZ_END_OF_LIST_OF_FILE || !entries_.empty();
}

// Checks one directory record against what open can decode and what the archive can hold, then
// files it under the name KDataPath::entryName returns. readDirectory ignores the result, so a
// refused entry does not end the load.
bool KZipArchive::acceptEntry(const std::string& rawName, Entry& entry) {
    if (!rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\'))
        return false; // a folder
    std::optional<std::string> name = KDataPath::entryName(rawName);
    const char* problem = nullptr;
    bool encrypted = entry.flag & kFlagEncrypted;
    // The cipher's 12-byte header counts towards compressedSize: an encrypted, stored entry of 100
    // bytes has a compressedSize of 112.
    int64_t header = encrypted ? 12 : 0;
    // The first test that matches gives the logged reason. Sizes beyond int64_t became negative in
    // readDirectory and count as bad here. The deflate limit divides instead of multiplying, so it
    // cannot overflow: a size of 1100000 gives 1000, which is refused with 900 compressed bytes
    // and accepted with 1000.
    if (!name)
        problem = "bad name";
    else if (entry.method != kMethodStored && entry.method != kMethodDeflated)
        problem = "unsupported compression";
    else if (entry.flag & kFlagStrongEncryption)
        problem = "unsupported encryption";
    else if (entry.compressedSize < header || entry.size < 0 || entry.compressedSize > file_->size())
        problem = "bad size";
    else if (entry.method == kMethodStored && entry.compressedSize - header != entry.size)
        problem = "bad size";
    else if (entry.method == kMethodDeflated && entry.size / kMaxDeflateRatio > entry.compressedSize)
        problem = "bad size";
    if (problem) {
        KLog::print("Resource: skipped entry '%s' in '%s' (%s)", rawName.c_str(), path_.c_str(), problem);
        return false;
    }
    entries_.emplace(*name, entry); // the first of two same-named entries wins
    indexFolded(*name);
    return true;
}

std::vector<std::string> KZipArchive::entryNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_)
        names.push_back(entry.first);
    return names;
}

bool KZipArchive::info(const std::string& name, KFileInfo& info) const {
    auto it = entries_.find(name);
    if (it == entries_.end())
        return false;
    info.size = it->second.size;
    // The CRC fills the upper half and the DOS date the lower: 0x11223344 and 0x55667788 give
    // 0x1122334455667788. The cast must come before the shift, as a 32-bit value cannot be shifted
    // by 32.
    info.stamp = entryStamp(file_->stamp(), (uint64_t(it->second.crc) << 32) | it->second.dosDate,
                            static_cast<uint64_t>(it->second.size));
    return true;
}

// Where the entry's bytes start, from its local header (read once, then remembered).
int64_t KZipArchive::dataOffset(const std::string& name, const Entry& entry) const {
    // Two threads opening entries at once would otherwise move minizip's current entry under each
    // other.
    std::lock_guard<std::mutex> guard(zipLock_);
    auto known = dataOffsets_.find(name);
    if (known != dataOffsets_.end())
        return known->second;
    unz64_file_pos position{entry.directoryPosition, entry.fileNumber};
    int64_t offset = -1;
    int method = 0, level = 0;
    // The final 1 opens the entry raw: minizip reads the local header but sets up no inflating or
    // decryption. For an encrypted entry the position is therefore that of the 12-byte cipher
    // header.
    if (unzGoToFilePos64(zip_, &position) == UNZ_OK && unzOpenCurrentFile2(zip_, &method, &level, 1) == UNZ_OK) {
        offset = static_cast<int64_t>(unzGetCurrentFileZStreamPos64(zip_));
        unzCloseCurrentFile(zip_);
    }
    // Subtracting offset from the file size avoids an overflowing sum. In a file of 1000 bytes, an
    // entry at 900 may have at most 100 compressed bytes.
    if (offset < 0 || offset > file_->size() || entry.compressedSize > file_->size() - offset)
        offset = -1;
    // A failure is remembered as -1 too, so a damaged entry is not looked up in the archive again.
    dataOffsets_[name] = offset;
    return offset;
}

std::unique_ptr<KResourceFile> KZipArchive::open(const std::string& name) const {
    // The map is filled during load and not changed afterwards, so this lookup takes no lock.
    auto it = entries_.find(name);
    if (it == entries_.end())
        return nullptr;
    const Entry& entry = it->second;
    int64_t offset = dataOffset(name, entry);
    if (offset < 0) {
        KLog::print("Resource: damaged entry '%s' in '%s'", name.c_str(), path_.c_str());
        return nullptr;
    }
    bool encrypted = entry.flag & kFlagEncrypted;
    // Bytes stored plainly can be read in place. acceptEntry has made sure that size and
    // compressedSize agree here.
    if (!encrypted && entry.method == kMethodStored)
        return std::make_unique<KRangeFile>(KFileRange(file_, offset, entry.size), entry.crc);

    if (encrypted && password_.empty()) {
        KLog::print("Resource: '%s' in '%s' is encrypted and no password is set", name.c_str(), path_.c_str());
        return nullptr;
    }
    KZipStreamFile::Entry stream;
    stream.raw = KFileRange(file_, offset, entry.compressedSize);
    stream.deflated = entry.method == kMethodDeflated;
    stream.size = entry.size;
    stream.crc = entry.crc;
    if (encrypted) {
        stream.cipher.emplace(password_);
        stream.checkByte = KZipCipher::checkByte(entry.crc, entry.dosDate, entry.flag);
    }
    std::unique_ptr<KZipStreamFile> file = KZipStreamFile::open(std::move(stream));
    if (!file) {
        KLog::print("Resource: wrong password for '%s' in '%s'", name.c_str(), path_.c_str());
        return nullptr;
    }
    return file;
}
