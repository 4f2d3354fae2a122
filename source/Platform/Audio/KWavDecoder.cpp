/*
 * Reads PCM samples from a RIFF WAVE source and delivers them as interleaved 16-bit values. parse
 * walks the chunks until it reaches the data, and has to succeed before read or seekFrame, which
 * depend on the layout it records. It leaves the source at the first sample, so reading can start
 * without a seek. From then on frame_ and the source's position have to move together.
 */
#include "Platform/Audio/KSoundDecoder.h"

#include <bit>
#include <cstring>
#include <vector>

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened before its shift, since a value of 128 or more would not fit a signed
// int when shifted by 24.
uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24; }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// RIFF WAVE with PCM data of 8 (unsigned) or 16 (signed) bits.
class KWavDecoder : public KSoundDecoder {
public:
    explicit KWavDecoder(std::unique_ptr<KSoundData> data) : data_(std::move(data)) {}

    std::string parse();
    size_t read(int16_t* out, size_t count) override;
    bool seekFrame(int64_t frame) override;

private:
    std::unique_ptr<KSoundData> data_;
    int bytesPerSample_ = 0;
    // Byte offset of the first sample in the source, the base for every seek.
    int64_t dataStart_ = 0;
    // The next frame read will deliver.
    int64_t frame_ = 0;
    std::vector<uint8_t> raw_;
};

std::string KWavDecoder::parse() {
    uint8_t header[12];
    if (data_->read(header, 12) != 12 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return "not a RIFF WAVE file";
    bool haveFormat = false;
    int blockAlign = 0;
    for (;;) {
        uint8_t chunk[8];
        if (data_->read(chunk, 8) != 8)
            return haveFormat ? "no data chunk" : "no format chunk";
        uint32_t size = le32(chunk + 4);
        int64_t start = data_->tell();
        int64_t left = data_->size() - start;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[40] = {};
            if (size < 16 || size > left)
                return "truncated format chunk";
            // Takes at most 40 bytes. A shorter chunk, say of 18, leaves the rest of fmt zero.
            size_t want = size < sizeof fmt ? size : sizeof fmt;
            if (data_->read(fmt, want) != want)
                return "truncated format chunk";
            uint16_t tag = le16(fmt);
            // The extensible form names its real format in the first two bytes of its GUID.
            if (tag == kFormatExtensible && size >= 40)
                tag = le16(fmt + 24);
            // An extensible tag in a chunk under 40 bytes is still 0xFFFE here and is refused as
            // format 65534.
            if (tag != kFormatPcm)
                return "not PCM (format " + std::to_string(tag) + ")";
            channels_ = le16(fmt + 2);
            // A rate above 1000000 becomes 0 before the cast, so checkSoundFormat never gets a
            // wrapped negative number.
            rate_ = static_cast<int>(le32(fmt + 4) > 1000000 ? 0 : le32(fmt + 4));
            blockAlign = le16(fmt + 12);
            int bits = le16(fmt + 14);
            if (bits != 8 && bits != 16)
                return "unsupported sample size " + std::to_string(bits) + " bits";
            bytesPerSample_ = bits / 8;
            std::string bad = checkSoundFormat(channels_, rate_);
            if (!bad.empty())
                return bad;
            // read and seekFrame assume packed frames: 16-bit stereo must have blocks of 2 * 2 = 4
            // bytes.
            if (blockAlign != channels_ * bytesPerSample_)
                return "inconsistent block size";
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return "data before the format chunk";
            if (size > left)
                return "truncated data (" + std::to_string(left) + " of " + std::to_string(size) + " bytes)";
            dataStart_ = start;
            // A partial frame at the end is dropped: 1001 bytes in blocks of 4 give 250 frames.
            frames_ = size / blockAlign;
            return {};
        } else if (size > left) {
            return "truncated chunk";
        }
        // Chunks are padded to an even size.
        if (!data_->seek(start + size + (size & 1), SEEK_SET))
            return "truncated chunk";
    }
}

size_t KWavDecoder::read(int16_t* out, size_t count) {
    int64_t left = frames_ - frame_;
    // Stops at the last frame, so chunks stored after the samples are never played as sound.
    size_t n = static_cast<size_t>(static_cast<int64_t>(count) < left ? static_cast<int64_t>(count) : left);
    size_t values = n * channels_;
    if (n == 0)
        return 0;
    if (bytesPerSample_ == 2) {
        // A short read is rounded down to whole frames: 10 bytes of stereo are 5 values, hence 2
        // frames.
        size_t got = data_->read(out, values * 2) / 2;
        n = got / channels_;
        // Stored little-endian; convert in place on big-endian machines only.
        if constexpr (std::endian::native == std::endian::big)
            for (size_t i = 0; i < n * channels_; ++i)
                out[i] = static_cast<int16_t>(le16(reinterpret_cast<uint8_t*>(out + i)));
    } else {
        raw_.resize(values);
        n = data_->read(raw_.data(), values) / channels_;
        // Moves the unsigned middle to zero and scales up: 128 gives 0, 0 gives -32768 and 255
        // gives 32512.
        for (size_t i = 0; i < n * channels_; ++i)
            out[i] = static_cast<int16_t>((raw_[i] - 128) << 8);
    }
    frame_ += static_cast<int64_t>(n);
    return n;
}

bool KWavDecoder::seekFrame(int64_t frame) {
    // The end itself is a valid target; the next read then returns 0.
    if (frame < 0 || frame > frames_)
        return false;
    if (!data_->seek(dataStart_ + frame * channels_ * bytesPerSample_, SEEK_SET))
        return false;
    frame_ = frame;
    return true;
}

} // namespace

std::unique_ptr<KSoundDecoder> openWavDecoder(std::unique_ptr<KSoundData> data, std::string& error) {
    return openDecoder<KWavDecoder>(std::move(data), error);
}
