#pragma once

#include "Platform/Video/KVideoDecoder.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <string>

// Ogg Theora through libogg and libtheora. Other streams of the file (sound) are skipped.
class KTheoraDecoder : public KVideoDecoder {
public:
    explicit KTheoraDecoder(KVideoDataSource& source);
    ~KTheoraDecoder() override;
    KTheoraDecoder(const KTheoraDecoder&) = delete;
    KTheoraDecoder& operator=(const KTheoraDecoder&) = delete;

    // False, with the reason in `why`, when the source holds no Theora clip to play.
    bool open(std::string& why);
    int decodeFrame() override;
    bool picture(KVideoPicture& out) override;
    bool seekToFrame(int frame) override;

private:
    bool readHeaders();
    bool readPage(ogg_page& page);
    bool nextPacket(ogg_packet& packet, bool consume);
    int countFrames();
    void reset();

    KVideoDataSource& source_;
    ogg_sync_state sync_{};
    ogg_stream_state stream_{};
    bool haveStream_ = false;
    th_info info_{};
    th_comment comment_{};
    th_setup_info* setup_ = nullptr;
    th_dec_ctx* decoder_ = nullptr;
    int decoded_ = 0;
};
