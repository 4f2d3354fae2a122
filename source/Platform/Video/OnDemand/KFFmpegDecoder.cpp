/*
 * Decodes MP4, WebM and Matroska video with FFmpeg, which reads the KVideoDataSource through two
 * callbacks. open sets up the I/O context, container, stream and codec in that order and has to
 * succeed before anything is decoded. Each successful decodeFrame leaves a frame in frame_ and
 * derives its number from the time stamp; picture then exposes that frame's planes or a converted
 * copy. seekToFrame asks for a position at or before the target and resets the decoding state,
 * leaving the caller to decode forward.
 */
#include "Platform/Video/OnDemand/KFFmpegDecoder.h"

#include "Platform/Files/KResourceFile.h"
#include "Platform/Video/KVideoDataSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace {
constexpr int kIoBufferSize = 32768;
// Bounds counts and time stamp numbers before they become an int, with room left above for adding
// 1.
constexpr int kMaxFrames = 1 << 30;
// Clips are MP4 or WebM/Matroska video. FFmpeg would otherwise take any of its formats and
// codecs (still images, exotic decoders) from a clip file, and some of those crash on
// damaged data.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
// kCodecNames spells out this list for the refusal message and has to change with it;
// decoderWhitelist follows by itself.
constexpr AVCodecID kCodecs[] = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4,
                                 AV_CODEC_ID_VP8,  AV_CODEC_ID_VP9,  AV_CODEC_ID_AV1};
constexpr const char* kCodecNames = "h264, hevc, mpeg4, vp8, vp9 or av1";

bool codecAllowed(AVCodecID id) {
    return std::find(std::begin(kCodecs), std::end(kCodecs), id) != std::end(kCodecs);
}

// FFmpeg's whitelists name decoders, not codecs, and one codec may have several decoders
// under other names (AV1 decodes through "libdav1d"; the one named "av1" needs hardware).
// So the list holds every decoder this FFmpeg has for the codecs above.
const std::string& decoderWhitelist() {
    static const std::string names = [] {
        std::string list;
        // av_codec_iterate keeps its place in this pointer, which must start as null.
        void* it = nullptr;
        while (const AVCodec* codec = av_codec_iterate(&it)) {
            if (!av_codec_is_decoder(codec) || !codecAllowed(codec->id))
                continue;
            list += list.empty() ? "" : ",";
            list += codec->name;
        }
        return list;
    }();
    return names;
}

// The shifts say how far chroma is reduced: 1 and 1 halve its width and height, 1 and 0 only its
// width.
struct PlanarLayout {
    AVPixelFormat format;
    int shiftX;
    int shiftY;
    bool fullRange;
};

// The planar 8-bit layouts libyuv converts directly; anything else goes through swscale.
const PlanarLayout* planarLayout(int format) {
    // The YUVJ formats are the full-range twins of the plain ones, so here the format alone
    // settles the range.
    static const PlanarLayout layouts[] = {
        {AV_PIX_FMT_YUV420P, 1, 1, false}, {AV_PIX_FMT_YUVJ420P, 1, 1, true},
        {AV_PIX_FMT_YUV422P, 1, 0, false}, {AV_PIX_FMT_YUVJ422P, 1, 0, true},
        {AV_PIX_FMT_YUV444P, 0, 0, false}, {AV_PIX_FMT_YUVJ444P, 0, 0, true},
    };
    for (const auto& layout : layouts)
        if (layout.format == format)
            return &layout;
    return nullptr;
}
} // namespace

KFFmpegDecoder::KFFmpegDecoder(KVideoDataSource& source) : source_(source) {}

KFFmpegDecoder::~KFFmpegDecoder() {
    // The codec and container go before io_, which the container still points to. FFmpeg leaves a
    // custom I/O context to its creator, so both the context and its buffer are freed here. The
    // buffer is taken from io_->buffer because FFmpeg may have replaced the one open allocated.
    sws_freeContext(scaler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int KFFmpegDecoder::readPacket(void* opaque, uint8_t* buffer, int size) {
    auto* source = static_cast<KVideoDataSource*>(opaque);
    // The size test keeps a negative value from turning into a huge size_t.
    size_t got = size > 0 ? source->read(buffer, static_cast<size_t>(size)) : 0;
    // FFmpeg expects AVERROR_EOF at the end of the data, not a count of 0.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t KFFmpegDecoder::seekSource(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<KVideoDataSource*>(opaque);
    int64_t size = static_cast<int64_t>(source->size());
    // AVSEEK_FORCE is a flag that may be combined with whence, so it has to go before whence is
    // compared. AVSEEK_SIZE asks for the length and must not move the source.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return size;
    int64_t target = KResourceFile::seekPosition(offset, whence, static_cast<int64_t>(source->position()), size);
    if (target < 0)
        return -1;
    source->seek(static_cast<uint64_t>(target));
    return target;
}

bool KFFmpegDecoder::open(std::string& why) {
    // Damaged clips make FFmpeg print a line per broken packet; the player reports the clip
    // once instead.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer)
        return false;
    // On success the buffer belongs to io_; on failure it is still ours to free. The 0 and the
    // null callback make the context read-only.
    io_ = avio_alloc_context(buffer, kIoBufferSize, 0, &source_, readPacket, nullptr, seekSource);
    if (!io_) {
        av_free(buffer);
        return false;
    }
    format_ = avformat_alloc_context();
    if (!format_)
        return false;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The lists are duplicated because the format context frees its option strings itself.
    format_->format_whitelist = av_strdup(kFormats);
    format_->codec_whitelist = av_strdup(decoderWhitelist().c_str());
    if (!format_->format_whitelist || !format_->codec_whitelist)
        return false;
    // Probed here rather than inside avformat_open_input, so that a refusal can name the format.
    const AVInputFormat* container = nullptr;
    // The probe puts the bytes it read back into io_, so avformat_open_input still sees the file
    // from its start.
    if (av_probe_input_buffer2(io_, &container, nullptr, nullptr, 0, 0) < 0 || !container) {
        why = "it is no video file FFmpeg knows";
        return false;
    }
    // An FFmpeg container name can itself be a list, such as "matroska,webm"; one entry in common
    // with kFormats is enough.
    if (av_match_list(container->name, kFormats, ',') <= 0) {
        why = std::string("it is ") + (container->long_name ? container->long_name : container->name) +
              "; clips are Ogg Theora, MP4 or WebM";
        return false;
    }
    if (avformat_open_input(&format_, nullptr, container, nullptr) < 0 ||
        avformat_find_stream_info(format_, nullptr) < 0) {
        why = "its headers are damaged"; // avformat_open_input frees the context on failure
        return false;
    }
    // The result is a stream index, or a negative error when there is no video stream.
    // receiveFrame later uses the index to tell video packets from the rest.
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0) {
        why = "it holds no video stream";
        return false;
    }
    AVStream* stream = format_->streams[stream_];
    const AVCodecID id = stream->codecpar->codec_id;
    if (!codecAllowed(id)) {
        why = std::string("its video is coded as ") + avcodec_get_name(id) + ", not as " + kCodecNames;
        return false;
    }
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) {
        why = std::string("this FFmpeg has no decoder for ") + avcodec_get_name(id);
        return false;
    }
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0)
        return false;
#if defined(__SANITIZE_THREAD__)
    // libavcodec is not instrumented: its own threads would only show up as false races.
    codec_->thread_count = 1;
#else
    // 0 lets libavcodec choose the number of threads.
    codec_->thread_count = 0;
#endif
    if (avcodec_open2(codec_, codec, nullptr) < 0) {
        why = std::string("FFmpeg's decoder ") + codec->name + " cannot open its " + avcodec_get_name(id) + " video";
        return false;
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_)
        return false;

    // The average rate is preferred, with r_frame_rate as the fallback. If neither is usable, fps_
    // becomes 0 and headersAcceptable refuses the clip, so the later divisions by fps_ never meet
    // a zero.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    width_ = codec_->width;
    height_ = codec_->height;
    fps_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    if (!headersAcceptable(why))
        return false;
    // The stream's own count, else its duration, else the container's (Matroska and WebM give
    // only the last) times the rate.
    double seconds = 0;
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format_->duration > 0 && format_->duration != AV_NOPTS_VALUE)
        seconds = static_cast<double>(format_->duration) / AV_TIME_BASE;
    // By duration, 900900 ticks of 1/90000 s make 10.01 s, which at 30000/1001 frames a second is
    // 300 frames. When neither count nor duration is known, frameCount_ is left alone.
    if (stream->nb_frames > 0 && stream->nb_frames < kMaxFrames)
        frameCount_ = static_cast<int>(stream->nb_frames);
    else if (std::isfinite(seconds) && seconds > 0)
        frameCount_ = static_cast<int>(std::min<double>(std::round(seconds * fps_), kMaxFrames));
    return true;
}

int KFFmpegDecoder::frameNumber() const {
    AVStream* stream = format_->streams[stream_];
    int64_t stamp = frame_->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE)
        return lastNumber_ + 1;
    // Stamps need not begin at 0, so the number is counted from the stream's start. With a start
    // of 3003, a stamp of 12012 and a time base of 1/90000, 9009 ticks are 0.1001 s, which at
    // 30000/1001 frames a second is frame 3.
    if (stream->start_time != AV_NOPTS_VALUE)
        stamp -= stream->start_time;
    double seconds = static_cast<double>(stamp) * av_q2d(stream->time_base);
    // Rounding makes up for coarse time stamps: at 30 frames a second, a stamp of 33 ms gives 0.99
    // and thus frame 1, where truncation would give 0.
    long number = std::lround(seconds * fps_);
    return number < 0 ? 0 : number > kMaxFrames ? kMaxFrames : static_cast<int>(number);
}

bool KFFmpegDecoder::receiveFrame() {
    for (;;) {
        // Frames are asked for first and packets are read only when the codec runs short, since
        // one packet may yield no frame or several.
        int result = avcodec_receive_frame(codec_, frame_);
        if (result == 0)
            return true;
        // After the null packet the codec takes no more input, so while draining any result but a
        // frame ends the pass.
        if (result != AVERROR(EAGAIN) || draining_)
            return false;
        // The decoder wants more input.
        for (;;) {
            int read = av_read_frame(format_, packet_);
            if (read < 0) {
                // The null packet makes the codec give out the frames it still holds back; without
                // it the last pictures of a clip could be lost.
                draining_ = true;
                avcodec_send_packet(codec_, nullptr);
                break;
            }
            // Packets of other streams, such as sound, are dropped and reading goes on. The unref
            // comes before the result is tested, so the early return leaves no packet data behind.
            bool ours = packet_->stream_index == stream_;
            int sent = ours ? avcodec_send_packet(codec_, packet_) : 0;
            av_packet_unref(packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return false;
            if (ours)
                break;
        }
    }
}

int KFFmpegDecoder::decodeFrame() {
    if (!receiveFrame())
        return -1;
    // Stamps that give 7, 7, 8 come out as 7, 8, 9, so a caller waiting for a frame number sees
    // the numbers rise steadily.
    int number = frameNumber();
    // Frames never run backwards inside one pass, even with odd time stamps.
    if (number <= lastNumber_)
        number = lastNumber_ + 1;
    lastNumber_ = number;
    return number;
}

bool KFFmpegDecoder::picture(KVideoPicture& out) {
    // A stream may change its picture size midway. Such a frame is refused, and KVideoManager then
    // queues it without pixels.
    if (!frame_ || frame_->width != width_ || frame_->height != height_)
        return false;
    out.width = width_;
    out.height = height_;
    out.bt709 = frame_->colorspace == AVCOL_SPC_BT709;
    if (const PlanarLayout* layout = planarLayout(frame_->format)) {
        for (int i = 0; i < 3; ++i) {
            // Nothing is copied: the planes point into frame_ and hold until the next frame is
            // received into it.
            out.plane[i] = frame_->data[i];
            out.stride[i] = frame_->linesize[i];
        }
        out.chromaShiftX = layout->shiftX;
        out.chromaShiftY = layout->shiftY;
        out.fullRange = layout->fullRange || frame_->color_range == AVCOL_RANGE_JPEG;
        return true;
    }
    // The call returns the old scaler if the settings still match and otherwise frees it and makes
    // a new one, so the result must replace scaler_. Both sizes are equal; only the pixel layout
    // changes.
    scaler_ = sws_getCachedContext(scaler_, width_, height_, static_cast<AVPixelFormat>(frame_->format), width_,
                                   height_, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler_)
        return false;
    uint8_t* planes[4];
    int strides[4];
    // An alignment of 1 packs the rows without padding: 640 by 480 takes 307200 + 2 * 76800 =
    // 460800 bytes. The fill call below must use the same alignment.
    int bytes = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width_, height_, 1);
    if (bytes <= 0)
        return false;
    // The planes handed out point into this member buffer, so they outlive the call until the next
    // conversion overwrites them.
    converted_.resize(static_cast<size_t>(bytes));
    av_image_fill_arrays(planes, strides, converted_.data(), AV_PIX_FMT_YUV420P, width_, height_, 1);
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, height_, planes, strides);
    for (int i = 0; i < 3; ++i) {
        out.plane[i] = planes[i];
        out.stride[i] = strides[i];
    }
    out.chromaShiftX = 1;
    out.chromaShiftY = 1;
    out.fullRange = false;
    return true;
}

bool KFFmpegDecoder::seekToFrame(int frame) {
    AVStream* stream = format_->streams[stream_];
    // Bounded so that the microseconds fit an int64_t whatever the rate.
    const double micros = std::clamp(std::floor(frame / fps_ * AV_TIME_BASE), 0.0, 1e15);
    // At 30 frames a second, frame 300 is 10000000 microseconds, or 900000 ticks of 1/90000 s. The
    // start time is added because frameNumber subtracts it.
    int64_t stamp = av_rescale_q(static_cast<int64_t>(micros), AV_TIME_BASE_Q, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE)
        stamp += stream->start_time;
    // If the target cannot be reached, the stream's start will do, as the caller decodes forward
    // to the frame anyway.
    if (av_seek_frame(format_, stream_, stamp, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format_, stream_, stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                      AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // The flush drops frames from the old position and ends the codec's draining, so draining_ is
    // cleared with it. If lastNumber_ stayed at 500, say, decodeFrame would number the first frame
    // after a jump back 501.
    avcodec_flush_buffers(codec_);
    draining_ = false;
    lastNumber_ = -1;
    return true;
}

// The library's one entry point, found by name when the platform loads it (KFFmpegLibrary).
extern "C" KVideoDecoder* hoOpenFFmpegDecoder(KVideoDataSource& source, std::string& why) {
    // The unique_ptr frees a decoder that fails to open; on success ownership passes to the
    // caller.
    auto decoder = std::make_unique<KFFmpegDecoder>(source);
    return decoder->open(why) ? decoder.release() : nullptr;
}
