/*
 * Builds a ZIP file in a string. The constructor starts minizip over a KZipMemoryStream, add
 * deflates and encrypts each entry itself and hands minizip the finished bytes, and save closes
 * the archive, which writes the directory, before passing the string to KSafeFile. Entries must be
 * added before the one save, since zip_ is null afterwards and both calls then return false. A
 * failed add sets failed_, which makes later calls to add and save fail too.
 */
#include "Platform/Files/KZipWriter.h"

#include "Platform/Files/KSafeFile.h"
#include "Platform/Files/KZipCipher.h"
#include "Platform/System/KLog.h"

#include <algorithm>
#include <cstring>
#include <minizip/zip.h>
#include <random>
#include <zlib.h>

// minizip writes through these into a string; it seeks back to finish each local header.
struct KZipMemoryStream {
    std::string bytes;
    uint64_t position = 0;
};

namespace {

// The stream is the writer's own string: the "file name" means nothing.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK memoryRead(voidpf, voidpf, void*, uLong) { return 0; }

uLong ZCALLBACK memoryWrite(voidpf, voidpf stream, const void* buf, uLong size) {
    auto* s = static_cast<KZipMemoryStream*>(stream);
    // The string grows only when a write passes its end. With 100 bytes held, 4 bytes at position
    // 14 overwrite, while 30 bytes at position 90 extend it to 120.
    if (s->position + size > s->bytes.size())
        s->bytes.resize(s->position + size);
    std::memcpy(s->bytes.data() + s->position, buf, size);
    s->position += size;
    return size;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) {
    return static_cast<KZipMemoryStream*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<KZipMemoryStream*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR ? s->position : origin == ZLIB_FILEFUNC_SEEK_END ? s->bytes.size() : 0;
    uint64_t target = base + offset; // minizip passes negative offsets wrapped round
    // The end is a valid target, as the next append starts there. Anything beyond is refused, and
    // so is a step before the start, which wraps to a huge value.
    if (target > s->bytes.size())
        return -1;
    s->position = target;
    return 0;
}

// Nothing is freed: KZipWriter owns the stream, and save still needs its bytes after zipClose.
int ZCALLBACK memoryClose(voidpf, voidpf) { return 0; }

int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

// Raw deflate (no zlib header), as ZIP stores it; false when zlib fails.
bool deflateRaw(std::string_view data, std::string& out) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives an upper limit for the output, so that the single Z_FINISH call has room
    // to end the stream. The string is cut to the real length afterwards.
    out.assign(deflateBound(&zs, data.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return status == Z_STREAM_END;
}

tm_zip zipDate(std::time_t seconds) {
    if (seconds == 0)
        seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and minizip takes the full year, so 124 becomes 2024. Months run
    // from 0 to 11 in both.
    return {static_cast<uInt>(local.tm_sec), static_cast<uInt>(local.tm_min), static_cast<uInt>(local.tm_hour),
            static_cast<uInt>(local.tm_mday), static_cast<uInt>(local.tm_mon), static_cast<uInt>(local.tm_year + 1900)};
}

// Ten random bytes, then the top two bytes of the CRC (the last one is the check byte), all
// encoded with the data that follows.
void encrypt(std::string& stored, uint32_t crc, const std::string& password) {
    std::string header(KZipCipher::kHeaderSize, '\0');
    std::random_device random;
    for (size_t i = 0; i + 2 < header.size(); ++i)
        header[i] = static_cast<char>(random() & 0xff);
    // A CRC of 0xA1B2C3D4 puts 0xB2 here and 0xA1 in the last byte, which is what
    // KZipCipher::checkByte returns when flag bit 3 is clear.
    header[10] = static_cast<char>((crc >> 16) & 0xff);
    header[11] = static_cast<char>((crc >> 24) & 0xff);
    stored = header + stored;
    KZipCipher cipher(password);
    cipher.encode(reinterpret_cast<unsigned char*>(stored.data()), stored.size());
}

} // namespace

KZipWriter::KZipWriter() : stream_(std::make_unique<KZipMemoryStream>()) {
    // The table holds a raw pointer to the stream, so stream_ must exist before minizip starts and
    // until zipClose has run.
    zlib_filefunc64_def functions{memoryOpen, memoryRead,  memoryWrite, memoryTell,
                                  memorySeek, memoryClose, memoryError, stream_.get()};
    zip_ = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
}

KZipWriter::~KZipWriter() {
    // The handle is still open only if save was not called; closing frees minizip's state, and the
    // bytes go with stream_.
    if (zip_)
        zipClose(zip_, nullptr);
}

bool KZipWriter::add(const std::string& name, std::string_view data, const EntryOptions& options) {
    if (!zip_ || failed_)
        return false;
    // Taken over the plain data, before deflating and encrypting, because a reader checks it after
    // decoding.
    uint32_t crc = static_cast<uint32_t>(
        crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
    std::string stored;
    bool deflated = options.deflate && deflateRaw(data, stored);
    // A tie is stored as well: 100 bytes that deflate to 100 gain nothing.
    if (deflated && options.storeWhenLarger && stored.size() >= data.size())
        deflated = false;
    if (!deflated)
        stored.assign(data);
    bool encrypted = !options.password.empty();
    if (encrypted)
        encrypt(stored, crc, options.password);

    zip_fileinfo info{};
    info.tmz_date = zipDate(options.modified);
    // 0xffffffff in a 32-bit size field marks a ZIP64 entry, so sizes from there on need that
    // form. stored already includes the 12-byte cipher header.
    bool large = data.size() >= 0xffffffffu || stored.size() >= 0xffffffffu;
    // The 1 after the compression level selects raw mode: minizip copies the bytes as given, and
    // the method and the encryption flag only describe what was done to them.
    int status = zipOpenNewFileInZip4_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         deflated ? Z_DEFLATED : 0, Z_BEST_COMPRESSION, 1, -MAX_WBITS, 8,
                                         Z_DEFAULT_STRATEGY, nullptr, 0, 0, encrypted ? 1 : 0, large ? 1 : 0);
    for (size_t done = 0; status == ZIP_OK && done < stored.size();) {
        // minizip takes the length as an unsigned, so 2.5 GiB go out as 1, 1 and 0.5 GiB.
        unsigned chunk = static_cast<unsigned>(std::min<size_t>(stored.size() - done, 1u << 30));
        status = zipWriteInFileInZip(zip_, stored.data() + done, chunk);
        done += chunk;
    }
    // In raw mode minizip has not seen the plain data, so its size and CRC are supplied here.
    if (status == ZIP_OK)
        status = zipCloseFileInZipRaw64(zip_, data.size(), crc);
    if (status != ZIP_OK) {
        KLog::print("Cannot add '%s' to a ZIP archive", name.c_str());
        failed_ = true;
    }
    return !failed_;
}

bool KZipWriter::save(const std::string& path) {
    bool ok = zip_ && !failed_;
    if (zip_) {
        // zipClose stands before the && so that it runs, and frees the handle, even after a failed
        // add.
        ok = zipClose(zip_, nullptr) == ZIP_OK && ok;
        zip_ = nullptr;
    }
    if (!ok) {
        KLog::print("Cannot write '%s': the ZIP archive is incomplete", path.c_str());
        return false;
    }
    return KSafeFile::write(path, stream_->bytes);
}

bool KZipWriter::writeSingleEntry(const std::string& path, const std::string& name, std::string_view data) {
    KZipWriter writer;
    return writer.add(name, data, EntryOptions()) && writer.save(path);
}
