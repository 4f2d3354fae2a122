#pragma once

#include <mutex>
#include <vector>

class KSound;

// The process's sound output: an OpenAL device and context, the list of loaded sounds and the
// sound thread that keeps the playing streams fed. OpenAL's null output counts as no device.
class KSoundDevice {
public:
    // The system's default output. False (and no device) when there is none.
    static bool open();
    // A device that renders to memory through render(); for tests and tools.
    static bool openLoopback(int rate);
    // Joins the sound thread and releases every loaded sound's OpenAL objects.
    static void close();
    static bool isOpen();
    // Loopback only: frames of interleaved stereo floats, feeding the streams as it goes.
    static void render(float* out, int frames);

private:
    friend class KSound;
    static std::mutex& lock();
    // Under the lock.
    static bool isOpenLocked();
    static const std::vector<KSound*>& sounds();
    static void add(KSound* sound);
    static void remove(KSound* sound);
    static bool start(bool loopback, int rate);
    static void serviceAll();
    static void run();
};
