/*
 * Plays decoded sound through OpenAL sources and buffers. A load puts a sample into one buffer,
 * while a stream keeps its decoder and start fills a small queue that service refills as buffers
 * are used up. The lock of KSoundDevice guards the play state and the OpenAL calls, since the
 * sound thread runs service at the same time as other threads call in. A sound is on the device's
 * list only while loaded, and the flags playing_, paused_ and suspended_ together decide whether
 * its source runs.
 */
#include "Platform/Audio/KSound.h"

#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Platform/Files/KResource.h"
#include "Platform/Audio/KSoundDecoder.h"
#include "Platform/Audio/KSoundDevice.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Guard = std::lock_guard<std::mutex>;

ALenum formatFor(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// The whole file in memory, through the file layer (archives first): the sound thread then
// never waits on files while it streams.
std::unique_ptr<KSoundData> readPath(const char* path) {
    std::string bytes;
    if (!KResource::loadFile(path, bytes)) {
        KLog::print("Sound: cannot open %s", path);
        return nullptr;
    }
    return std::make_unique<KMemorySoundData>(std::move(bytes));
}

} // namespace

KSound::KSound() = default;

// Taking the lock keeps the sound thread from servicing the sound while it is taken off the list
// and its buffers are deleted.
KSound::~KSound() {
    Guard guard(KSoundDevice::lock());
    unloadLocked();
}

bool KSound::loadStream(const char* path) {
    // Asking for the device first spares reading the file when nothing could play it. The lock is
    // free again afterwards, so load asks once more.
    return KSoundDevice::isOpen() && load(readPath(path), path, true, false);
}

bool KSound::loadStream(std::unique_ptr<KSoundData> data, const char* name) {
    return load(std::move(data), name, true, false);
}

bool KSound::loadSample(const char* path, bool looping) {
    return KSoundDevice::isOpen() && load(readPath(path), path, false, looping);
}

bool KSound::loadSample(std::unique_ptr<KSoundData> data, const char* name, bool looping) {
    return load(std::move(data), name, false, looping);
}

// Works in three steps: unload under the lock, decode without it, then create the source under the
// lock again.
bool KSound::load(std::unique_ptr<KSoundData> data, const char* name, bool stream, bool looping) {
    refusal_.clear();
    {
        Guard guard(KSoundDevice::lock());
        // The old sound goes before the new data is looked at, so a failed load leaves nothing
        // loaded.
        unloadLocked();
        if (!KSoundDevice::isOpenLocked())
            return false;
    }
    if (!data)
        return false;
    // Decoding happens outside the lock so that playing streams keep being fed meanwhile.
    std::string error;
    std::unique_ptr<KSoundDecoder> decoder = KSoundDecoder::open(std::move(data), error);
    std::vector<int16_t> pcm;
    if (decoder && !stream) {
        int64_t values = decoder->frames() * decoder->channels();
        // Checked before the memory is taken. The limit is about 71 seconds of stereo at 44100 Hz.
        if (values * 2 > KSoundDecoder::kMaxSampleBytes) {
            error = "too large (" + std::to_string(values * 2) + " bytes of sound)";
        } else {
            pcm.resize(static_cast<size_t>(values));
            size_t frames = decoder->read(pcm.data(), static_cast<size_t>(decoder->frames()));
            // The decoder may deliver fewer frames than it announced; cutting the rest avoids
            // silence at the end.
            pcm.resize(frames * decoder->channels());
        }
    }
    if (decoder && error.empty() && (stream ? decoder->frames() == 0 : pcm.empty()))
        error = "no sound in it";
    refusal_ = error;
    if (!error.empty())
        return false;

    Guard guard(KSoundDevice::lock());
    // The device may have closed while the lock was free for decoding.
    if (!KSoundDevice::isOpenLocked())
        return false;
    // Clears any earlier error, so that the check below speaks for these two calls alone.
    alGetError();
    alGenSources(1, &source_);
    bufferCount_ = stream ? kStreamBuffers : 1;
    alGenBuffers(bufferCount_, buffers_);
    if (alGetError() != AL_NO_ERROR) {
        KLog::print("Sound: %s: out of sound sources", name);
        alDeleteBuffers(bufferCount_, buffers_);
        if (source_)
            alDeleteSources(1, &source_);
        source_ = 0;
        bufferCount_ = 0;
        return false;
    }
    name_ = name;
    stream_ = stream;
    looping_ = looping;
    channels_ = decoder->channels();
    rate_ = decoder->rate();
    if (stream) {
        decoder_ = std::move(decoder);
        // Room for one stream buffer: 8192 frames, which is 16384 values in stereo.
        scratch_.resize(kStreamFrames * channels_);
    } else {
        alBufferData(buffers_[0], formatFor(channels_), pcm.data(), static_cast<ALsizei>(pcm.size() * 2), rate_);
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffers_[0]));
        alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
    // Pan is a direction around the listener, never a distance.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    // Volume, pitch and pan live in the object, so values set before the load carry over to the
    // new source.
    alSourcef(source_, AL_GAIN, volume_ / 100.0f);
    alSourcef(source_, AL_PITCH, pitch_);
    applyPan();
    loaded_ = true;
    KSoundDevice::add(this);
    return true;
}

// Does nothing when not loaded, so the destructor may follow a device close that already unloaded
// the sound. The caller holds the lock.
void KSound::unloadLocked() {
    if (!loaded_)
        return;
    KSoundDevice::remove(this);
    alSourceStop(source_);
    // OpenAL refuses to delete a buffer that is still attached to a source.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(bufferCount_, buffers_);
    source_ = 0;
    bufferCount_ = 0;
    decoder_.reset();
    scratch_.clear();
    loaded_ = playing_ = paused_ = suspended_ = false;
}

bool KSound::isLoaded() const {
    Guard guard(KSoundDevice::lock());
    return loaded_;
}

void KSound::playStream(bool looping, bool randomStart) {
    start(looping, randomStart);
}

void KSound::playSample() {
    start(looping_, false);
}

void KSound::start(bool looping, bool randomStart) {
    Guard guard(KSoundDevice::lock());
    if (!loaded_)
        return;
    alSourceStop(source_);
    paused_ = suspended_ = false;
    if (stream_) {
        // Empties the queue, because OpenAL does not let a queued buffer be filled again.
        alSourcei(source_, AL_BUFFER, 0);
        looping_ = looping;
        streamEnded_ = false;
        // The remainder stays below the frame count, which is not zero because load refuses a
        // stream without frames.
        int64_t from = randomStart ? KRandom::getRandom() % decoder_->frames() : 0;
        decoder_->seekFrame(from);
        int queued = 0;
        // A short stream uses fewer buffers: 20000 frames without looping fill 8192, 8192 and
        // 3616, and the fourth call returns false.
        while (queued < bufferCount_ && fillBuffer(buffers_[queued]))
            ++queued;
        alSourceQueueBuffers(source_, queued, buffers_);
    } else {
        alSourceRewind(source_);
    }
    alSourcePlay(source_);
    playing_ = true;
}

void KSound::stop() {
    Guard guard(KSoundDevice::lock());
    if (!loaded_)
        return;
    alSourceStop(source_);
    // Drops the queued stream buffers. A sample keeps its buffer attached, so the next play only
    // has to rewind.
    if (stream_)
        alSourcei(source_, AL_BUFFER, 0);
    playing_ = paused_ = suspended_ = false;
}

// Gathers reads until the buffer is full or the stream ends, and a looping stream carries on from
// its start within the same buffer. A loop of 5000 frames first gives 5000 and then 3192 from the
// beginning. False means that nothing was left to put in.
bool KSound::fillBuffer(unsigned buffer) {
    size_t have = 0;
    bool rewound = false;
    while (have < kStreamFrames && !streamEnded_) {
        size_t n = decoder_->read(scratch_.data() + have * channels_, kStreamFrames - have);
        if (n > 0) {
            have += n;
            rewound = false;
        } else if (looping_ && !rewound && decoder_->seekFrame(0)) {
            rewound = true; // a second empty read right after this ends the stream
        } else {
            streamEnded_ = true;
        }
    }
    if (have == 0)
        return false;
    alBufferData(buffer, formatFor(channels_), scratch_.data(), static_cast<ALsizei>(have * channels_ * 2), rate_);
    return true;
}

void KSound::service() {
    if (!stream_ || !playing_)
        return;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        // A buffer that gets no data stays off the queue, so the queue drains once the stream has
        // ended.
        if (fillBuffer(buffer))
            alSourceQueueBuffers(source_, 1, &buffer);
    }
    ALint queued = 0, state = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // The end counts only when the last queued buffer has been heard, not when the decoder runs
    // out.
    if (queued == 0)
        playing_ = false; // played to its end
    else if (state == AL_STOPPED && !paused_ && !suspended_)
        alSourcePlay(source_); // ran dry for a moment: carry on
}

// A stream learns its end from service. A sample has no queue, so its source is asked whether it
// has stopped by itself.
void KSound::refresh() {
    if (stream_) {
        service();
        return;
    }
    if (!playing_ || paused_ || suspended_)
        return;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED)
        playing_ = false;
}

bool KSound::isPlaying() const {
    Guard guard(KSoundDevice::lock());
    if (!loaded_)
        return false;
    // The query brings playing_ up to date first, so a sample that has just ended reports false.
    const_cast<KSound*>(this)->refresh();
    return playing_;
}

void KSound::setVolume(int volume) {
    Guard guard(KSoundDevice::lock());
    volume_ = std::clamp(volume, 0, 100);
    if (loaded_)
        alSourcef(source_, AL_GAIN, volume_ / 100.0f);
}

int KSound::getVolume() const {
    Guard guard(KSoundDevice::lock());
    return volume_;
}

void KSound::setPan(int pan) {
    Guard guard(KSoundDevice::lock());
    pan_ = std::clamp(pan, -100, 100);
    if (loaded_)
        applyPan();
}

int KSound::getPan() const {
    Guard guard(KSoundDevice::lock());
    return pan_;
}

void KSound::applyPan() {
    float p = pan_ / 100.0f;
    if (channels_ == 1) {
        // The point stays on a circle of radius 1 in front of the listener: pan 60 gives (0.6, 0,
        // -0.8).
        alSource3f(source_, AL_POSITION, p, 0.0f, -std::sqrt(1.0f - p * p));
        return;
    }
    // A stereo sound keeps its two channels 60 degrees apart in the middle and slides both
    // towards one side, so that at full pan all of it comes from that side. Angles run
    // counter-clockwise: left is positive.
    constexpr float kSide = std::numbers::pi_v<float> / 2;
    constexpr float kHalfSpread = std::numbers::pi_v<float> / 6;
    float angles[2];
    // At pan 50 the angles are -30 and -60 degrees, at 100 both are -90, and at -100 both are 90.
    if (p >= 0) {
        angles[0] = kHalfSpread - p * (kHalfSpread + kSide);
        angles[1] = -kHalfSpread - p * (kSide - kHalfSpread);
    } else {
        angles[0] = kHalfSpread - p * (kSide - kHalfSpread);
        angles[1] = -kHalfSpread - p * (kHalfSpread + kSide);
    }
    alSourcefv(source_, AL_STEREO_ANGLES, angles);
}

void KSound::setPitch(float pitch) {
    Guard guard(KSoundDevice::lock());
    pitch_ = std::clamp(pitch, 0.5f, 2.0f);
    if (loaded_)
        alSourcef(source_, AL_PITCH, pitch_);
}

float KSound::getPitch() const {
    Guard guard(KSoundDevice::lock());
    return pitch_;
}

// Either flag alone holds the source, so it runs again only once both are clear.
void KSound::applyRunState() {
    if (paused_ || suspended_)
        alSourcePause(source_);
    else
        alSourcePlay(source_);
}

void KSound::pause(bool paused) {
    Guard guard(KSoundDevice::lock());
    if (!loaded_)
        return;
    // Notices a sound that has already ended; otherwise resuming could start a finished sample
    // over.
    refresh();
    if (!playing_ || paused_ == paused)
        return;
    paused_ = paused;
    applyRunState();
}

bool KSound::isPaused() const {
    Guard guard(KSoundDevice::lock());
    return paused_;
}

void KSound::suspendAll() {
    Guard guard(KSoundDevice::lock());
    for (KSound* sound : KSoundDevice::sounds()) {
        sound->refresh();
        // A paused sound is suspended too and keeps paused_, so resumeAll leaves it paused.
        if (sound->playing_ && !sound->suspended_) {
            sound->suspended_ = true;
            sound->applyRunState();
        }
    }
}

void KSound::resumeAll(bool stayPaused) {
    Guard guard(KSoundDevice::lock());
    for (KSound* sound : KSoundDevice::sounds()) {
        if (!sound->suspended_)
            continue;
        sound->suspended_ = false;
        if (stayPaused)
            sound->paused_ = true;
        sound->applyRunState();
    }
}
