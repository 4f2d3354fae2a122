/*
 * Plays a video clip into a picture. load opens the file, hands it to the video manager as the
 * clip's data source and leaves the clip paused; play starts its timer, and updateFrame then
 * copies each due frame into the pixel array and uploads it. Pauses by the game are kept apart
 * from pauses by callers, so that resuming the game restarts only what the game stopped. The
 * manager and the message callback are shared by all videos and guarded by one lock.
 */
#include "Core/Media/HoVideo.h"

#include "Core/Resources/HoResourceManager.h"
#include "Core/Media/HoTheoraKanjiDataSource.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Video/KVideoManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct VideoServices {
    std::mutex lock;
    KVideoManager* manager = nullptr;
    HoVideo::MessageReport report;
};

VideoServices& services() {
    static VideoServices s;
    return s;
}

void reportMessage(const char* message) {
    HoVideo::MessageReport report;
    {
        // The callback is copied under the lock and called after it is released; a callback that
        // itself called setMessageReport would otherwise block on the same mutex.
        std::lock_guard lock(services().lock);
        report = services().report;
    }
    if (report)
        report(message);
}

} // namespace

HoVideo* HoResourceManager::getVideo(const char* name) {
    return getResource<HoVideo>(name, kResourceVideo);
}

HoVideo::HoVideo() = default;

HoVideo::~HoVideo() {
    release();
}

void HoVideo::setVideoManager(KVideoManager* manager) {
    std::lock_guard lock(services().lock);
    services().manager = manager;
}

KVideoManager* HoVideo::videoManager() {
    std::lock_guard lock(services().lock);
    return services().manager;
}

void HoVideo::setMessageReport(MessageReport report) {
    std::lock_guard lock(services().lock);
    services().report = std::move(report);
}

int HoVideo::getReloadMode(HoResourceManager&) {
    return kReloadWhenChanged;
}

int HoVideo::frameWidth() const {
    if (!clip)
        return 0;
    return clip->isAlphaPacked() ? clip->width() / 2 : clip->width();
}

void HoVideo::load(HoResourceManager&) {
    if (clip)
        return;
    if (!graphic)
        graphic = std::make_unique<KGraphic>();
    const char* file = path ? path : "";
    // This flag picks the clip's output mode below and the bytes per pixel in updateFrame, so the
    // two must stay in step.
    hasAlpha = std::strstr(file, "_a.ogv") || std::strstr(file, "_a.mp4");

    auto opened = std::make_unique<HoTheoraKanjiDataSource>(file);
    KVideoManager* manager = videoManager();
    if (!opened->open()) {
        // The plain pointer is taken before the move empties opened; it becomes source only when a
        // clip was made to own the object.
        reportMessage("Can't open video.");
    } else if (HoTheoraKanjiDataSource* kept = opened.get();
               manager && (clip = manager->createClip(std::move(opened), hasAlpha ? KVideoOutputMode::RGBA
                                                                                  : KVideoOutputMode::RGB))) {
        source = kept;
        // An alpha-packed clip stored 1280 wide and 360 high has frames 640 wide, so 230400
        // pixels.
        pixelCount = frameWidth() * clip->height();
        pixels.assign(static_cast<size_t>(pixelCount), 0);
        // A loaded video waits for play.
        clip->timer().pause();
    } else {
        reportMessage("Can't create video although its open.");
    }
    playing = false;
}

void HoVideo::updateFrame() {
    KVideoFrame* frame = clip ? clip->getNextFrame() : nullptr;
    if (!frame)
        return;
    lastFrame = static_cast<float>(frame->number + 1);
    const int bytes = hasAlpha ? 4 : 3;
    // The smaller of the two counts keeps the loop inside both the pixel array and the frame's
    // data, should their sizes differ.
    const size_t count = std::min(static_cast<size_t>(pixelCount), frame->pixels.size() / bytes);
    const uint8_t* in = frame->pixels.data();
    for (size_t i = 0; i < count; ++i, in += bytes) {
        uint32_t alpha = hasAlpha ? in[3] : 255;
        // Bytes 0x10, 0x20, 0x30 without alpha become 0xFF102030.
        pixels[i] = alpha << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
    frameReady = true;
    if (frame->hasPixels() && graphic)
        graphic->makePictureFromArray(pixels.data(), frameWidth(), clip->height(), hasAlpha);
    // The frame is popped last, after its pixels were copied, so that the next call can get the
    // one that follows.
    clip->popFrame();
}

bool HoVideo::isPlaying() const {
    return playing && clip && !clip->timer().isPaused() && !clip->isDone();
}

void HoVideo::play() {
    // A clip that ran out stays marked playing; playing it again starts it over.
    if (playing && !finished)
        return;
    if (clip) {
        if (finished) {
            clip->timer().seek(0);
            finished = false;
        }
        clip->timer().play();
    }
    playing = true;
}

void HoVideo::pause() {
    if (playing) {
        if (clip)
            clip->timer().pause();
        playing = false;
    }
    pausedMark = true;
}

void HoVideo::pauseWithGame() {
    // Only a clip that is really running gets the mark, so one that was already paused stays
    // paused when the game resumes.
    if (!clip || !playing || clip->timer().isPaused() || clip->isDone())
        return;
    pausedByGame = true;
    clip->timer().pause();
    pausedMark = true;
}

void HoVideo::resumeWithGame() {
    if (!clip || !pausedByGame)
        return;
    pausedByGame = false;
    if (clip->isDone())
        clip->timer().seek(0);
    clip->timer().play();
    playing = true;
}

void HoVideo::unload(HoResourceManager&) {
    if (playing && clip)
        clip->timer().pause();
    release();
    playing = false;
}

void HoVideo::release() {
    graphic.reset();
    pixels.clear();
    pixels.shrink_to_fit();
    pixelCount = 0;
    frameReady = false;
    if (clip) {
        // Clips go back to the manager that made them. The pointer is cleared below, so a second
        // release, as from the destructor after unload, destroys nothing twice.
        if (KVideoManager* manager = videoManager())
            manager->destroyClip(clip);
    }
    clip = nullptr;
    source = nullptr;
}
