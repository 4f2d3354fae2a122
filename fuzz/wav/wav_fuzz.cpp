// A WAV sound decoded whole, then sought back and read again, as a looping sample is.
#include "FuzzSupport.h"

#include "Platform/Audio/KSoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string error;
    fuzz::drainSound(openWavDecoder(std::make_unique<KMemorySoundData>(std::string(fuzz::text(data, size))), error));
    return 0;
}
