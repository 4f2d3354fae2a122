#pragma once

#include "Core/Resources/HoResource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class HoTheoraKanjiDataSource;
class KGraphic;
class KVideoClip;
class KVideoManager;

// A video clip shared as a resource: cut-scenes and animated backgrounds. The clip decodes
// ahead on the video manager's worker thread; each tick the video element takes the frame
// that is due, converted into 32-bit pixels and uploaded into the graphic.
// A path containing "_a.ogv" or "_a.mp4" is decoded with its alpha (see KVideoClip).
class HoVideo : public HoResource {
public:
    HoVideo();
    ~HoVideo() override;

    // The engine's video manager: handed over when the engine makes it, taken back (null)
    // before it is deleted.
    static void setVideoManager(KVideoManager* manager);
    static KVideoManager* videoManager();
    // The engine's message rule: messages reach its callback (and then the log) only while
    // one is installed; without one they go nowhere.
    using MessageReport = std::function<void(const char* message)>;
    static void setMessageReport(MessageReport report);

    int getReloadMode(HoResourceManager& manager) override;
    void load(HoResourceManager& manager) override;
    void unload(HoResourceManager& manager) override;
    void release() override;
    void pauseWithGame() override;
    void resumeWithGame() override;

    // Takes the clip's next frame when one is due, converts and uploads it.
    void updateFrame();
    bool isPlaying() const;
    // Starts or continues the clip; a finished one starts over.
    void play();
    void pause();

    // Width of the frames (half the stored width for alpha clips).
    int frameWidth() const;

    HoTheoraKanjiDataSource* source = nullptr; // the clip owns it; valid while the clip lives
    KVideoClip* clip = nullptr;
    int pixelCount = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB
    bool frameReady = false;
    std::unique_ptr<KGraphic> graphic;
    bool hasAlpha = false;
    bool playing = false;
    bool finished = false;     // set by the video element when the clip ran out
    bool pausedByGame = false;
    bool pausedMark = false;   // set by every pause, cleared by the script command "video"
    float lastFrame = -1;      // number of the last converted frame + 1
};
