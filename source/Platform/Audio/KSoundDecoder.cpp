/*
 * Chooses the decoder for a sound by its first four bytes, hands the data over to it, and holds
 * the channel and rate limits for decoders.
 */
#include "Platform/Audio/KSoundDecoder.h"

#include <cstring>

std::string checkSoundFormat(int channels, long rate) {
    if (channels < 1 || channels > 2)
        return "unsupported channel count " + std::to_string(channels);
    if (rate < 1000 || rate > 384000)
        return "unsupported sample rate " + std::to_string(rate);
    return {};
}

std::unique_ptr<KSoundDecoder> KSoundDecoder::open(std::unique_ptr<KSoundData> data, std::string& error) {
    if (!data) {
        error = "no data";
        return nullptr;
    }
    char magic[4] = {};
    // The rewind lets the decoder start at byte 0. Data shorter than four bytes ends in the error
    // below.
    bool ok = data->read(magic, sizeof magic) == sizeof magic && data->seek(0, SEEK_SET);
    if (ok && std::memcmp(magic, "RIFF", 4) == 0)
        return openWavDecoder(std::move(data), error);
    if (ok && std::memcmp(magic, "OggS", 4) == 0)
        return openVorbisDecoder(std::move(data), error);
    error = "neither a WAV nor an Ogg file";
    return nullptr;
}
