// An Ogg Vorbis sound decoded whole, then sought back and read again, as a looping stream is.
#include "FuzzSupport.h"

#include "Platform/Audio/KSoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string error;
    fuzz::drainSound(openVorbisDecoder(std::make_unique<KMemorySoundData>(std::string(fuzz::text(data, size))), error));
    return 0;
}
