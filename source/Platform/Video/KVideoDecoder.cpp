/*
 * Chooses a clip's decoder by its first four bytes and holds a check on picture size and frame
 * rate.
 */
#include "Platform/Video/KVideoDecoder.h"

#include "Platform/Video/KFFmpegLibrary.h"
#include "Platform/Video/KTheoraDecoder.h"
#include "Platform/Video/KVideoDataSource.h"

#include <cstdio>
#include <cstring>
#include <string>

std::unique_ptr<KVideoDecoder> KVideoDecoder::open(KVideoDataSource& source, std::string& why) {
    char magic[4] = {};
    source.seek(0);
    bool ogg = source.read(magic, sizeof magic) == sizeof magic && std::memcmp(magic, "OggS", 4) == 0;
    // The probe moved the source by up to four bytes; the chosen decoder must find it at the
    // start.
    source.seek(0);
    if (ogg) {
        auto theora = std::make_unique<KTheoraDecoder>(source);
        if (theora->open(why))
            return theora;
        return nullptr;
    }
    return KFFmpegLibrary::open(source, why);
}

bool KVideoDecoder::headersAcceptable(std::string& why) const {
    if (width_ <= 0 || height_ <= 0) {
        why = "its headers give no picture size";
        return false;
    }
    // A rate of 0, which KFFmpegDecoder stores when the stream gives none, is refused here, as are
    // NaN and rates above 1000.
    if (!rateAcceptable(fps_)) {
        char rate[64];
        std::snprintf(rate, sizeof rate, "%.0f", fps_);
        why = std::string("its headers give ") + rate + " frames a second";
        return false;
    }
    return true;
}
