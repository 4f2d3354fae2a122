#pragma once

#include "Platform/Video/KVideoDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// MP4 and WebM clips through FFmpeg, read over the data source by a custom I/O context.
class KFFmpegDecoder : public KVideoDecoder {
public:
    explicit KFFmpegDecoder(KVideoDataSource& source);
    ~KFFmpegDecoder() override;
    KFFmpegDecoder(const KFFmpegDecoder&) = delete;
    KFFmpegDecoder& operator=(const KFFmpegDecoder&) = delete;

    // False, with why it refuses the clip in `why` where it can tell, when it cannot play it.
    bool open(std::string& why);
    int decodeFrame() override;
    bool picture(KVideoPicture& out) override;
    bool seekToFrame(int frame) override;

private:
    static int readPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t seekSource(void* opaque, int64_t offset, int whence);
    bool receiveFrame();
    int frameNumber() const;

    KVideoDataSource& source_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    std::vector<uint8_t> converted_;
    int stream_ = -1;
    bool draining_ = false;
    int lastNumber_ = -1;
};
