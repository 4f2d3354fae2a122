#include "Platform/Audio/KSoundDevice.h"

#include "Platform/System/KLog.h"
#include "Platform/Audio/KSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct DeviceState {
    std::mutex lock;
    std::condition_variable wake;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<KSound*> sounds;
    std::thread thread;
    bool stopping = false;

    // A program that ends without closing the device still gets its thread joined and its
    // device closed (the members are still alive while this runs).
    ~DeviceState() { KSoundDevice::close(); }
};

DeviceState& deviceState() {
    static DeviceState s;
    return s;
}

// How often the sound thread tops up the streams; far below the length of their queued buffers.
constexpr auto kServicePeriod = std::chrono::milliseconds(10);

} // namespace

std::mutex& KSoundDevice::lock() {
    return deviceState().lock;
}

bool KSoundDevice::isOpenLocked() {
    return deviceState().context != nullptr;
}

bool KSoundDevice::isOpen() {
    std::lock_guard<std::mutex> guard(lock());
    return isOpenLocked();
}

bool KSoundDevice::open() {
    return start(false, 0);
}

bool KSoundDevice::openLoopback(int rate) {
    return start(true, rate);
}

bool KSoundDevice::start(bool loopback, int rate) {
    close();
    DeviceState& s = deviceState();
    std::lock_guard<std::mutex> guard(s.lock);
    ALCdevice* device = nullptr;
    std::vector<ALCint> attributes;
    if (loopback) {
        auto openLoopbackDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        s.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopbackDevice && s.renderSamples)
            device = openLoopbackDevice(nullptr);
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE};
    } else {
        device = alcOpenDevice(nullptr);
        // The null back-end renders into nothing: treat it as the absence it stands for.
        // Depending on the version the name is in one or the other of these.
        bool null = false;
        for (ALCenum which : {ALC_DEVICE_SPECIFIER, ALC_ALL_DEVICES_SPECIFIER}) {
            const ALCchar* name = device ? alcGetString(device, which) : nullptr;
            null = null || (name && std::strcmp(name, "No Output") == 0);
        }
        if (null) {
            alcCloseDevice(device);
            device = nullptr;
        }
    }
    if (!device) {
        KLog::resource("Sound: no audio device, sounds are off");
        return false;
    }
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        KLog::print("Sound: cannot set up the audio device (error %d)", alcGetError(device));
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    s.device = device;
    s.context = context;
    s.stopping = false;
    // A loopback device is fed by render(); the thread still runs so streams behave as in the game.
    s.thread = std::thread(run);
    return true;
}

void KSoundDevice::close() {
    DeviceState& s = deviceState();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.thread.joinable())
        s.thread.join();
    std::lock_guard<std::mutex> guard(s.lock);
    // Unloading takes each sound off the list, so walk a list of our own.
    std::vector<KSound*> sounds;
    sounds.swap(s.sounds);
    for (KSound* sound : sounds)
        sound->unloadLocked();
    if (s.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
    }
    s.context = nullptr;
    s.device = nullptr;
    s.renderSamples = nullptr;
}

void KSoundDevice::run() {
    DeviceState& s = deviceState();
    std::unique_lock<std::mutex> guard(s.lock);
    while (!s.wake.wait_for(guard, kServicePeriod, [&] { return s.stopping; }))
        serviceAll();
}

void KSoundDevice::serviceAll() {
    for (KSound* sound : deviceState().sounds)
        sound->service();
}

void KSoundDevice::render(float* out, int frames) {
    DeviceState& s = deviceState();
    // Small slices, topping up the streams between them, so a stream never runs dry however
    // much is rendered at once.
    constexpr int kSlice = 512;
    while (frames > 0) {
        int n = std::min(frames, kSlice);
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (!s.renderSamples || !s.device)
                return;
            serviceAll();
        }
        s.renderSamples(s.device, out, n);
        out += static_cast<size_t>(n) * 2;
        frames -= n;
    }
}

const std::vector<KSound*>& KSoundDevice::sounds() {
    return deviceState().sounds;
}

void KSoundDevice::add(KSound* sound) {
    deviceState().sounds.push_back(sound);
}

void KSoundDevice::remove(KSound* sound) {
    auto& sounds = deviceState().sounds;
    sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
}
