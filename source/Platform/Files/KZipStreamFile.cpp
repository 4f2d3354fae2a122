/*
 * Decodes one ZIP entry as a forward stream. open prepares inflate, and restart returns to the
 * first byte and checks the password; read then calls produce, which inflates what readRaw fetches
 * and decrypts. Raw position, cipher keys, inflate state and running CRC advance together, so
 * restart has to reset them as a set. Once failed_ is set, read returns 0 from then on.
 */
#include "Platform/Files/KZipStreamFile.h"

#include <algorithm>
#include <climits>

namespace {
constexpr size_t kInputSize = 256 * 1024;
}

KZipStreamFile::KZipStreamFile(Entry entry) : entry_(std::move(entry)) {}

KZipStreamFile::~KZipStreamFile() {
    if (inflateReady_)
        inflateEnd(&zs_);
}

std::unique_ptr<KZipStreamFile> KZipStreamFile::open(Entry entry) {
    std::unique_ptr<KZipStreamFile> file(new KZipStreamFile(std::move(entry)));
    if (file->entry_.deflated) {
        // No bigger than the entry: small entries are the common case, and each open fills it.
        file->inputSize_ = static_cast<size_t>(std::clamp<int64_t>(file->entry_.raw.length(), 1, kInputSize));
        file->input_ = std::make_unique_for_overwrite<unsigned char[]>(file->inputSize_);
        if (inflateInit2(&file->zs_, -MAX_WBITS) != Z_OK)
            return nullptr;
        file->inflateReady_ = true;
    }
    if (!file->restart())
        return nullptr;
    return file;
}

bool KZipStreamFile::restart() {
    rawPosition_ = 0;
    position_ = 0;
    crc_ = crc32(0, nullptr, 0);
    if (inflateReady_) {
        inflateReset(&zs_);
        // inflateReset leaves avail_in alone, and input left from the old position would be taken
        // for the start of the entry.
        zs_.avail_in = 0;
    }
    if (!entry_.cipher)
        return true;
    // entry_.cipher keeps the keys as the password set them; only this copy advances.
    cipher_ = entry_.cipher;
    unsigned char header[KZipCipher::kHeaderSize];
    if (entry_.raw.readAt(0, header, sizeof header) != sizeof header)
        return false;
    cipher_->decode(header, sizeof header);
    rawPosition_ = sizeof header;
    // Only one byte is compared, so about one wrong password in 256 passes here and shows up later
    // as bad data or a CRC mismatch.
    return header[sizeof header - 1] == entry_.checkByte;
}

size_t KZipStreamFile::readRaw(unsigned char* dst, size_t n) {
    size_t got = entry_.raw.readAt(rawPosition_, dst, n);
    rawPosition_ += static_cast<int64_t>(got);
    if (cipher_)
        cipher_->decode(dst, got);
    return got;
}

void KZipStreamFile::fail() { failed_ = true; }

// Fills dst with the next n plain bytes (n never passes the end); fewer on damaged data.
size_t KZipStreamFile::produce(unsigned char* dst, size_t n) {
    if (!entry_.deflated)
        return readRaw(dst, n);
    size_t done = 0;
    while (done < n) {
        if (zs_.avail_in == 0) {
            size_t got = readRaw(input_.get(), inputSize_);
            if (got == 0)
                break; // the compressed data ends too early
            zs_.next_in = input_.get();
            zs_.avail_in = static_cast<uInt>(got);
        }
        // avail_out is a uInt, so a larger request takes several passes.
        size_t chunk = std::min<size_t>(n - done, UINT_MAX);
        zs_.next_out = dst + done;
        zs_.avail_out = static_cast<uInt>(chunk);
        uInt inputBefore = zs_.avail_in;
        int status = inflate(&zs_, Z_NO_FLUSH);
        size_t made = chunk - zs_.avail_out;
        done += made;
        // A call that neither took input nor made output would do the same again, so the loop must
        // end.
        bool stuck = made == 0 && zs_.avail_in == inputBefore;
        if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR) || stuck)
            break;
    }
    return done;
}

size_t KZipStreamFile::read(void* dst, size_t n) {
    if (failed_)
        return 0;
    size_t wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), entry_.size - position_));
    if (wanted == 0)
        return 0;
    auto* out = static_cast<unsigned char*>(dst);
    size_t got = produce(out, wanted);
    crc_ = crc32_z(crc_, out, got);
    position_ += static_cast<int64_t>(got);
    // The bytes of this call are still returned; the failure shows in the short count or in later
    // reads.
    if (got < wanted || (position_ == entry_.size && crc_ != entry_.crc))
        fail();
    return got;
}

bool KZipStreamFile::seek(int64_t offset, int whence) {
    int64_t target = seekPosition(offset, whence, tell(), size());
    if (target < 0)
        return false;
    // From position 1000, a seek to 400 restarts and decodes 400 bytes, while a seek to 1500
    // decodes and drops 500. Going through read keeps the CRC complete.
    if (target < position_ && !restart()) {
        fail();
        return false;
    }
    unsigned char scratch[16384];
    while (position_ < target) {
        size_t step = static_cast<size_t>(std::min<int64_t>(target - position_, sizeof scratch));
        if (read(scratch, step) != step)
            return false;
    }
    return true;
}
