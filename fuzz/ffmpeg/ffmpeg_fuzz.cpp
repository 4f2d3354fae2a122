// A clip that is not Ogg, as the video worker plays it through FFmpeg: headers, frames,
// pictures, a seek back.
#include "FuzzSupport.h"

#include "Platform/Video/OnDemand/KFFmpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    fuzz::playClipFile<KFFmpegDecoder>(data, size);
    return 0;
}
