#pragma once

#include "Platform/Audio/KSoundData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KSoundDecoder;

// One sound of the kit: a stream (decoded bit by bit by the sound thread while it plays) or a
// sample (decoded whole at load). Without a sound device (KSoundDevice) nothing loads and every
// operation does nothing. Every operation is safe to call from any thread.
class KSound {
public:
    KSound();
    ~KSound();
    KSound(const KSound&) = delete;
    KSound& operator=(const KSound&) = delete;

    // False when there is no device or the data is refused (the reason is refusal()).
    bool loadStream(const char* path);
    bool loadStream(std::unique_ptr<KSoundData> data, const char* name);
    // A looping sample loops on every play.
    bool loadSample(const char* path, bool looping);
    bool loadSample(std::unique_ptr<KSoundData> data, const char* name, bool looping);
    bool isLoaded() const;
    // Why the last load refused its data ("no sound in it"); empty after a load that took it.
    const std::string& refusal() const { return refusal_; }

    // Starts from the beginning, or from a random place of the stream.
    void playStream(bool looping, bool randomStart = false);
    void playSample();
    void stop();

    // 0..100, a linear gain of volume / 100.
    void setVolume(int volume);
    int getVolume() const;
    // -100 (left) .. 100 (right); stereo sounds move as a whole.
    void setPan(int pan);
    int getPan() const;
    // 0.5 .. 2; the speed and the pitch change together.
    void setPitch(float pitch);
    float getPitch() const;
    // true pauses a playing sound, false resumes a paused one.
    void pause(bool paused);
    bool isPaused() const;
    // Started and neither finished nor stopped; a paused or suspended sound still counts.
    bool isPlaying() const;

    // Pauses every playing sound (the window went to the background).
    static void suspendAll();
    // Resumes what suspendAll paused; with stayPaused those sounds turn into ordinary paused
    // sounds that a later pause(false) resumes.
    static void resumeAll(bool stayPaused);

private:
    friend class KSoundDevice;
    static constexpr int kStreamBuffers = 4;
    static constexpr size_t kStreamFrames = 8192;

    bool load(std::unique_ptr<KSoundData> data, const char* name, bool stream, bool looping);
    void start(bool looping, bool randomStart);
    // The following run under the device lock.
    void unloadLocked();
    void refresh();
    void service();
    bool fillBuffer(unsigned buffer);
    void applyPan();
    void applyRunState();

    std::string name_;
    bool stream_ = false;
    bool loaded_ = false;
    std::string refusal_;
    bool looping_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool suspended_ = false;
    bool streamEnded_ = false;
    int channels_ = 0;
    int rate_ = 0;
    int volume_ = 100;
    int pan_ = 0;
    float pitch_ = 1.0f;
    unsigned source_ = 0;
    unsigned buffers_[kStreamBuffers] = {};
    int bufferCount_ = 0;
    std::unique_ptr<KSoundDecoder> decoder_;
    std::vector<int16_t> scratch_;
};
