// An Ogg Theora clip as the video worker plays it: headers, frames, pictures, a seek back.
#include "FuzzSupport.h"

#include "Platform/Video/KTheoraDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    fuzz::playClipFile<KTheoraDecoder>(data, size);
    return 0;
}
