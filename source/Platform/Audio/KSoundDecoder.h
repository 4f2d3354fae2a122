#pragma once

#include "Platform/Audio/KSoundData.h"

#include <cstdint>
#include <memory>
#include <string>

// Turns a sound file (WAV PCM or Ogg Vorbis, told apart by their first bytes) into interleaved
// signed 16-bit frames, mono or stereo.
class KSoundDecoder {
public:
    // A sample decoded whole may not hold more PCM than this.
    static constexpr int64_t kMaxSampleBytes = 12 * 1024 * 1024;

    // Null when the data is not a sound we play; error then says why.
    static std::unique_ptr<KSoundDecoder> open(std::unique_ptr<KSoundData> data, std::string& error);
    virtual ~KSoundDecoder() = default;

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // Total length in frames.
    int64_t frames() const { return frames_; }

    // Up to count frames into out (count * channels values); 0 at the end or on a broken stream.
    virtual size_t read(int16_t* out, size_t count) = 0;
    virtual bool seekFrame(int64_t frame) = 0;

protected:
    int channels_ = 0;
    int rate_ = 0;
    int64_t frames_ = 0;
};

// The checks every format shares; empty when the stream description is playable.
std::string checkSoundFormat(int channels, long rate);

// Makes a Decoder over the data; its parse() reads the headers and says what is wrong, if anything.
template <class Decoder>
std::unique_ptr<KSoundDecoder> openDecoder(std::unique_ptr<KSoundData> data, std::string& error) {
    auto decoder = std::make_unique<Decoder>(std::move(data));
    error = decoder->parse();
    if (!error.empty())
        return nullptr;
    return decoder;
}

std::unique_ptr<KSoundDecoder> openWavDecoder(std::unique_ptr<KSoundData> data, std::string& error);
std::unique_ptr<KSoundDecoder> openVorbisDecoder(std::unique_ptr<KSoundData> data, std::string& error);
