#pragma once

#include "Platform/Video/KVideoFrame.h"

#include <cmath>
#include <memory>
#include <string>

class KVideoDataSource;

// One clip's decoder, driven by the player's worker thread once opened.
class KVideoDecoder {
public:
    virtual ~KVideoDecoder() = default;

    // Reads the clip's headers: Ogg streams go to libtheora, anything else to FFmpeg.
    // Null when the source holds no clip either can play, with the reason in `why`.
    static std::unique_ptr<KVideoDecoder> open(KVideoDataSource& source, std::string& why);

    int width() const { return width_; }
    int height() const { return height_; }
    double fps() const { return fps_; }
    // Frames in the clip as far as its headers tell (0 when unknown).
    int frameCount() const { return frameCount_; }

    // Decodes the next frame: its number, or -1 at the end or at the first damaged packet.
    virtual int decodeFrame() = 0;
    // The picture of the frame decodeFrame last returned.
    virtual bool picture(KVideoPicture& out) = 0;
    // Repositions so that decoding goes on at or before the frame; the caller decodes and
    // skips frames up to it.
    virtual bool seekToFrame(int frame) = 0;

    // Frame rates a clip may declare; any other is taken as damage and the clip is refused.
    static constexpr double kMaxFps = 1000;
    static bool rateAcceptable(double fps) { return std::isfinite(fps) && fps > 0 && fps <= kMaxFps; }

protected:
    // Whether the size and rate the headers gave make a clip; if not, says why.
    bool headersAcceptable(std::string& why) const;

    int width_ = 0;
    int height_ = 0;
    double fps_ = 0;
    int frameCount_ = 0;
};
