#include "Platform/Video/KVideoDecoder.h"

#include "Platform/Video/KFFmpegLibrary.h"
#include "Platform/Video/KTheoraDecoder.h"
#include "Platform/Video/KVideoDataSource.h"

#include <cstring>

std::unique_ptr<KVideoDecoder> KVideoDecoder::open(KVideoDataSource& source) {
    char magic[4] = {};
    source.seek(0);
    bool ogg = source.read(magic, sizeof magic) == sizeof magic && std::memcmp(magic, "OggS", 4) == 0;
    source.seek(0);
    if (ogg) {
        auto theora = std::make_unique<KTheoraDecoder>(source);
        if (theora->open())
            return theora;
        return nullptr;
    }
    return KFFmpegLibrary::open(source);
}
