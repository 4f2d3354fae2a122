#pragma once

#include <memory>
#include <string>

class KVideoDecoder;
class KVideoDataSource;

// FFmpeg's decoder lives in a library of its own, libho_ffmpeg.so beside libho_platform.so,
// loaded at the first clip that needs it: FFmpeg brings some 130 shared libraries, whose loading
// cost every process a fifth of a second (most never play an MP4 clip).
class KFFmpegLibrary {
public:
    // The clip's decoder, opened; null when the source is no clip FFmpeg plays, or when the
    // library cannot be loaded (reported once), with the reason in `why`.
    static std::unique_ptr<KVideoDecoder> open(KVideoDataSource& source, std::string& why);
};
