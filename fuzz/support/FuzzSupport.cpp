/*
 * Gives fuzz targets a repeatable start, odd numbers drawn from the input, a scratch file for
 * readers that want a path, and loops that run a reader to its end and once more after a rewind.
 * The log, clock, random seeds and screen size are process-wide, so they are set again or fixed
 * here to keep one input from affecting the next.
 */
#include "FuzzSupport.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Game/Commands/Values/HoCalendarClock.h"
#include "Platform/Audio/KSoundDecoder.h"
#include "Platform/Files/KResourceArchive.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Platform/Video/KVideoDecoder.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace fuzz {

void trigTables() {
    static const bool built = [] {
        buildTrigTables();
        return true;
    }();
    (void)built;
}

// Takes two bytes whatever the kind, so later values stay in step. Thirteen kinds of 16 give an
// ordinary number: bytes 5 and 200 at scale 0.5 make 100. Kind 1 reaches -1.28e9.
float oddNumber(Bytes& in, float scale) {
    const uint8_t kind = in.next();
    const int8_t value = int8_t(in.next());
    switch (kind % 16) {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return float(value) * 1e7f;
    case 2:
        return -float(value);
    default:
        return float(uint8_t(value)) * scale;
    }
}

void miniGameStage() {
    quiet();
    trigTables();
    screenWidth = 1024;
    screenHeight = 768;
}

ESceneElement* newElement(HoScene& scene, const std::string& name, HoRenderable* image) {
    ESceneElement* element = scene.newElement(HoEngine::intern(name.c_str()));
    element->renderable = image;
    return element;
}

void quiet() {
    static const bool once = [] {
        KLog::setEcho(false);
        HoCalendarClock::set([]() -> int64_t { return 1700000000; });
        return true;
    }();
    (void)once;
    // Done on every call, unlike the above, so an input behaves the same alone or after others.
    KLog::clear();
    KRandom::seed(5489u);
    KRandom::seedRand(1);
}

std::string scratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp)
        return tmp;
    // Rewriting a file on disk for every input waits on the disk (truncation and discards).
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

namespace {

// Empty until the first write, which also registers the removal, so that happens once.
std::string scratchPath;

void removeScratchFile() { std::remove(scratchPath.c_str()); }

} // namespace

// Each call overwrites the same file, so the previous input's content is gone.
const std::string& writeScratchFile(const uint8_t* data, size_t size) {
    if (scratchPath.empty()) {
        scratchPath = scratchFolder() + "/ho_fuzz_" + std::to_string(getpid());
        std::atexit(removeScratchFile);
    }
    std::FILE* file = std::fopen(scratchPath.c_str(), "wb");
    if (!file || (size && std::fwrite(data, 1, size, file) != size))
        std::abort(); // the stage itself failed, not the reader
    std::fclose(file);
    return scratchPath;
}

void readEveryEntry(const KResourceArchive& archive, const std::vector<std::string>& names) {
    char buffer[4096];
    for (const std::string& name : names) {
        std::unique_ptr<KResourceFile> file = archive.open(name);
        if (!file)
            continue;
        while (file->read(buffer, sizeof buffer) > 0) {
        }
        // Reads again after the end was reached, to exercise the rewind.
        if (file->seek(0, SEEK_SET))
            file->read(buffer, 7);
    }
}

void drainSound(std::unique_ptr<KSoundDecoder> decoder) {
    if (!decoder)
        return;
    int16_t frames[4096];
    // 4096 samples at two per frame: 2048 frames fill the buffer exactly.
    const size_t count = sizeof frames / sizeof frames[0] / 2;
    while (decoder->read(frames, count) > 0) {
    }
    if (decoder->seekFrame(0))
        decoder->read(frames, 16);
}

void playClip(KVideoDecoder& decoder) {
    KVideoPicture picture;
    // The cap bounds the time a long clip can take.
    for (int i = 0; i < 32 && decoder.decodeFrame() >= 0; ++i)
        decoder.picture(picture);
    if (decoder.seekToFrame(0) && decoder.decodeFrame() >= 0)
        decoder.picture(picture);
}

} // namespace fuzz
