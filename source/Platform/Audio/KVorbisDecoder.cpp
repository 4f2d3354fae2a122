/*
 * Decodes Ogg Vorbis into interleaved 16-bit samples. vorbisfile pulls its compressed bytes from
 * the owned KSoundData through the three callbacks, which get it as their source pointer. parse
 * must succeed before read or seekFrame, since it opens file_ and sets the channel count. Reading
 * and seeking share the position held in file_, so a read goes on where the last call stopped.
 */
#include "Platform/Audio/KSoundDecoder.h"

#include <bit>
#include <vorbis/vorbisfile.h>

namespace {

size_t readCallback(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0)
        return 0;
    // vorbisfile expects whole items, not bytes: 10 bytes read with size 4 count as 2.
    return static_cast<KSoundData*>(source)->read(buffer, size * count) / size;
}

int seekCallback(void* source, ogg_int64_t offset, int whence) {
    return static_cast<KSoundData*>(source)->seek(offset, whence) ? 0 : -1;
}

long tellCallback(void* source) {
    return static_cast<long>(static_cast<KSoundData*>(source)->tell());
}

// Ogg Vorbis through vorbisfile, pulling its bytes from a KSoundData.
class KVorbisDecoder : public KSoundDecoder {
public:
    explicit KVorbisDecoder(std::unique_ptr<KSoundData> data) : data_(std::move(data)) {}
    ~KVorbisDecoder() override {
        // A failed open leaves nothing to clear. data_ outlives this call, as members are
        // destroyed after the destructor's body.
        if (opened_)
            ov_clear(&file_);
    }

    std::string parse();
    size_t read(int16_t* out, size_t count) override;
    bool seekFrame(int64_t frame) override;

private:
    std::unique_ptr<KSoundData> data_;
    OggVorbis_File file_{};
    bool opened_ = false;
};

std::string KVorbisDecoder::parse() {
    // No close callback, because data_ owns the source.
    ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
    if (ov_open_callbacks(data_.get(), &file_, nullptr, 0, callbacks) != 0)
        return "not a readable Ogg Vorbis stream";
    opened_ = true;
    vorbis_info* info = ov_info(&file_, -1);
    if (!info)
        return "no stream information";
    channels_ = info->channels;
    rate_ = static_cast<int>(info->rate > 1000000 ? 0 : info->rate);
    std::string bad = checkSoundFormat(channels_, rate_);
    if (!bad.empty())
        return bad;
    ogg_int64_t total = ov_pcm_total(&file_, -1);
    // A negative total means the length is unknown and becomes 0 frames.
    frames_ = total > 0 ? total : 0;
    return {};
}

size_t KVorbisDecoder::read(int16_t* out, size_t count) {
    char* bytes = reinterpret_cast<char*>(out);
    size_t frameBytes = static_cast<size_t>(channels_) * 2;
    size_t want = count * frameBytes;
    size_t have = 0;
    constexpr int bigEndian = std::endian::native == std::endian::big;
    while (have < want) {
        int link = 0;
        // Keeps the request within int: with 3 MiB wanted, 1 MiB is asked for. ov_read may return
        // less, hence the loop.
        int chunk = want - have > 1 << 20 ? 1 << 20 : static_cast<int>(want - have);
        long got = ov_read(&file_, bytes + have, chunk, bigEndian, 2, 1, &link);
        // A hole is a gap in the data; decoding can continue after it.
        if (got == OV_HOLE)
            continue;
        if (got <= 0)
            break;
        // A chained stream may change its layout; what follows such a link is not ours to play.
        vorbis_info* info = ov_info(&file_, link);
        if (!info || info->channels != channels_)
            break;
        have += static_cast<size_t>(got);
    }
    return have / frameBytes;
}

bool KVorbisDecoder::seekFrame(int64_t frame) {
    return ov_pcm_seek(&file_, frame) == 0;
}

} // namespace

std::unique_ptr<KSoundDecoder> openVorbisDecoder(std::unique_ptr<KSoundData> data, std::string& error) {
    return openDecoder<KVorbisDecoder>(std::move(data), error);
}
