/*
 * Decodes Theora video from an Ogg byte source, frame by frame and only forwards. Bytes pass from
 * the source into libogg's sync buffer, come out as pages, are queued in the chosen stream and
 * leave as packets for libtheora. Opening reads the headers, counts the frames from the end of the
 * source and then rewinds, since counting moves the read position the normal path depends on.
 * Every rewind drops all stream and decoder state and reads the headers again from byte 0.
 */
#include "Platform/Video/KTheoraDecoder.h"

#include "Platform/Video/KVideoDataSource.h"

#include <algorithm>

namespace {
constexpr size_t kReadChunk = 16384;
// An Ogg page is at most 65307 bytes; a window this large always holds a whole one.
constexpr uint64_t kTailWindow = 1 << 17;
} // namespace

KTheoraDecoder::KTheoraDecoder(KVideoDataSource& source) : source_(source) {
    ogg_sync_init(&sync_);
    th_info_init(&info_);
    th_comment_init(&comment_);
}

KTheoraDecoder::~KTheoraDecoder() {
    reset();
    ogg_sync_clear(&sync_);
}

// Returns to the state the constructor left, for a rewind or the destructor. The buffered bytes
// must go too: they belong to the old read position and would be mixed with those read after the
// seek.
void KTheoraDecoder::reset() {
    if (decoder_)
        th_decode_free(decoder_);
    decoder_ = nullptr;
    if (setup_)
        th_setup_free(setup_);
    setup_ = nullptr;
    if (haveStream_)
        ogg_stream_clear(&stream_);
    haveStream_ = false;
    th_info_clear(&info_);
    th_comment_clear(&comment_);
    th_info_init(&info_);
    th_comment_init(&comment_);
    ogg_sync_reset(&sync_);
    decoded_ = 0;
}

// Gives the next whole page, feeding the sync buffer until one is complete; false at the end of
// the source. The page points into that buffer, so it must be used before the next read.
bool KTheoraDecoder::readPage(ogg_page& page) {
    // pageout skips damaged bytes (bad checksums, garbage) by itself.
    while (ogg_sync_pageout(&sync_, &page) != 1) {
        char* buffer = ogg_sync_buffer(&sync_, kReadChunk);
        if (!buffer)
            return false;
        size_t got = source_.read(buffer, kReadChunk);
        if (got == 0)
            return false;
        ogg_sync_wrote(&sync_, static_cast<long>(got));
    }
    return true;
}

// With `consume` false the packet stays queued and the next call gives it again. Pages of other
// streams are dropped here while looking for more data.
bool KTheoraDecoder::nextPacket(ogg_packet& packet, bool consume) {
    for (;;) {
        int result = consume ? ogg_stream_packetout(&stream_, &packet) : ogg_stream_packetpeek(&stream_, &packet);
        if (result > 0)
            return true;
        if (result < 0)
            return false; // a hole: later frames would be predicted from missing data
        ogg_page page;
        if (!readPage(page))
            return false;
        if (ogg_page_serialno(&page) == stream_.serialno)
            ogg_stream_pagein(&stream_, &page);
    }
}

bool KTheoraDecoder::readHeaders() {
    ogg_page page;
    // The first pages start the streams; the Theora one is the stream whose first packet
    // libtheora accepts as a header.
    while (!haveStream_) {
        // Ogg puts the starting pages of all its streams first, so any other page before a Theora
        // header means there is no such stream.
        if (!readPage(page) || !ogg_page_bos(&page))
            return false;
        ogg_stream_state candidate;
        ogg_stream_init(&candidate, ogg_page_serialno(&page));
        ogg_stream_pagein(&candidate, &page);
        ogg_packet packet;
        if (ogg_stream_packetpeek(&candidate, &packet) == 1 &&
            th_decode_headerin(&info_, &comment_, &setup_, &packet) > 0) {
            // The packet was only peeked at; it is taken out now so that the loop below does not
            // feed the same header twice.
            ogg_stream_packetout(&candidate, &packet);
            // The plain copy takes over the candidate's buffers, which is why only the rejected
            // candidates are cleared.
            stream_ = candidate;
            haveStream_ = true;
        } else {
            ogg_stream_clear(&candidate);
        }
    }
    // The remaining headers; the first data packet stays queued for decodeFrame.
    for (;;) {
        ogg_packet packet;
        if (!nextPacket(packet, false))
            return false;
        // Positive for a further header, 0 for the first data packet, negative for an error.
        int result = th_decode_headerin(&info_, &comment_, &setup_, &packet);
        if (result == 0)
            break;
        if (result < 0)
            return false;
        ogg_stream_packetout(&stream_, &packet);
    }
    decoder_ = th_decode_alloc(&info_, setup_);
    return decoder_ != nullptr;
}

bool KTheoraDecoder::open(std::string& why) {
    if (!readHeaders()) {
        why = "its Ogg stream holds no Theora video that can be played";
        return false;
    }
    // A picture that does not lie inside its frame counts as no picture.
    if (info_.pic_x + info_.pic_width <= info_.frame_width && info_.pic_y + info_.pic_height <= info_.frame_height) {
        width_ = static_cast<int>(info_.pic_width);
        height_ = static_cast<int>(info_.pic_height);
    }
    fps_ = info_.fps_denominator ? static_cast<double>(info_.fps_numerator) / info_.fps_denominator : 0;
    if (!headersAcceptable(why))
        return false;
    // Needs the decoder and the stream's serial number from readHeaders, so it runs before the
    // seek, which builds both anew.
    frameCount_ = countFrames();
    return seekToFrame(0);
}

// The last page of the stream carries the number of its last frame.
int KTheoraDecoder::countFrames() {
    uint64_t size = source_.size();
    // The window doubles until it holds a numbered page of this stream or covers the whole source:
    // 300000 bytes are scanned from 168928, then 37856, then 0. A sync state of its own keeps
    // these bytes out of sync_.
    for (uint64_t window = kTailWindow;; window *= 2) {
        uint64_t start = size > window ? size - window : 0;
        source_.seek(start);
        ogg_sync_state tail;
        ogg_sync_init(&tail);
        ogg_int64_t lastGranule = -1;
        for (;;) {
            ogg_page page;
            int result = ogg_sync_pageout(&tail, &page);
            if (result == 1) {
                // A granule position of -1 marks a page on which no packet ends, so it carries no
                // frame number.
                if (ogg_page_serialno(&page) == stream_.serialno && ogg_page_granulepos(&page) >= 0)
                    lastGranule = ogg_page_granulepos(&page);
                continue;
            }
            // Skipped bytes are expected here, as the window usually starts in the middle of a
            // page.
            if (result < 0)
                continue;
            char* buffer = ogg_sync_buffer(&tail, kReadChunk);
            size_t got = buffer ? source_.read(buffer, kReadChunk) : 0;
            if (got == 0)
                break;
            ogg_sync_wrote(&tail, static_cast<long>(got));
        }
        ogg_sync_clear(&tail);
        if (lastGranule >= 0) {
            ogg_int64_t last = th_granule_frame(decoder_, lastGranule);
            // Frame numbers start at 0, so a last frame 299 makes 300 frames. Numbers out of range
            // give 0, the same as no count at all.
            return last >= 0 && last < (1 << 30) ? static_cast<int>(last) + 1 : 0;
        }
        if (start == 0)
            return 0;
    }
}

bool KTheoraDecoder::seekToFrame(int) {
    // Theora frames lean on the previous ones: start over and let the caller skip ahead.
    reset();
    source_.seek(0);
    return readHeaders();
}

// Returns the frame's number counted from the last rewind, or -1 both at the end and on an error.
// A repeated frame (TH_DUPFRAME) takes its turn in time and so gets a number as well.
int KTheoraDecoder::decodeFrame() {
    if (!decoder_)
        return -1;
    ogg_packet packet;
    if (!nextPacket(packet, true))
        return -1;
    ogg_int64_t granule = -1;
    int result = th_decode_packetin(decoder_, &packet, &granule);
    if (result != 0 && result != TH_DUPFRAME)
        return -1;
    return decoded_++;
}

// Hands out pointers into libtheora's own buffers without copying; they hold until the next decode
// or reset.
bool KTheoraDecoder::picture(KVideoPicture& out) {
    th_ycbcr_buffer buffer;
    if (!decoder_ || th_decode_ycbcr_out(decoder_, buffer) != 0)
        return false;
    // 4:2:0 halves the chroma planes both ways, 4:2:2 only across, 4:4:4 not at all. A 4:2:0
    // picture at (16, 8) has its chroma start at (8, 4).
    int shiftX = info_.pixel_fmt == TH_PF_444 ? 0 : 1;
    int shiftY = info_.pixel_fmt == TH_PF_420 ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        int x = static_cast<int>(info_.pic_x) >> (i ? shiftX : 0);
        int y = static_cast<int>(info_.pic_y) >> (i ? shiftY : 0);
        out.plane[i] = buffer[i].data + static_cast<ptrdiff_t>(y) * buffer[i].stride + x;
        out.stride[i] = buffer[i].stride;
    }
    out.width = width_;
    out.height = height_;
    out.chromaShiftX = shiftX;
    out.chromaShiftY = shiftY;
    out.fullRange = false;
    out.bt709 = false;
    return true;
}
