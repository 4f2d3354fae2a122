#pragma once

#include "Core/App/HoGameOptions.h"
#include "Core/App/HoGameSettings.h"
#include "Platform/System/KGame.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class HoEngine;
class SplashSequence;

// The windowed size and game resolution that window creation settles on.
struct HoWindowPlan {
    int windowedWidth = 0;
    int windowedHeight = 0;
    int gameWidth = 0;
    int gameHeight = 0;
};

// The application: lives for the whole run, reads the settings and the player's options, keeps
// one copy running, opens the window, shows the splash sequence, runs the frame loop, pauses
// when the window loses the foreground and shuts down in order.
class HoGame : public KGame {
public:
    HoGame();
    ~HoGame() override;

    static HoGame* instance() { return instance_; }

    const char* getTitle() override { return settings.GameName.c_str(); }
    const char* getSafeName() override { return settings.SafeGameName.c_str(); }
    const char* getCompanyFolder() override { return settings.companyFolder.c_str(); }
    const char* getVersion() override { return settings.GameVersion.c_str(); }

    // The whole run: start, then frames until the window closes.
    void main();
    // Single-instance check, options, window, splash; false when the game cannot run.
    bool start();
    // One frame; false ends the run.
    virtual bool frame();
    // Drawing of the application itself, once a frame (nothing of its own).
    virtual void draw() {}

    // Mounts "data.pak" and reads the settings.
    void openData();
    bool loadSettings() { return settings.load(); }
    void updateScreenRect();
    void loadOptions();
    void createWindow();
    void saveOptions();
    std::string optionsPath() const;

    void step();
    void stepSplash();
    // Builds and initialises the engine; it is ready and active afterwards.
    void createEngine();
    bool cleanup();

    bool setHdGraphics(bool on);
    void mountArchives();
    bool checkHdTextureSize();
    bool isFullscreen() const { return HoGameOptions::wholeValue(options.fullscreen) != 0; }
    bool isHdGraphics() const { return HoGameOptions::wholeValue(options.hd_graphics) > 0; }
    bool checkFullscreenMode();
    bool applyHardwareCursor();
    void setWorldView(float x, float y, float rotation, float zoom);

    void pauseGame();
    void resumeGame();
    bool onWindowEvent(const KEvent& event);

    // The window creation rules, for a display of this size and a fit test of window sizes.
    // Sets wideScreenInUse and the screen globals as creation does.
    HoWindowPlan planWindow(int desktopWidth, int desktopHeight, const std::function<bool(int, int)>& fits);

    // Called after the frame is drawn and before it is shown (the replay driver reads it back).
    void setFrameObserver(std::function<void()> observer) { frameObserver_ = std::move(observer); }
    bool isSplashRunning() const { return splash != nullptr; }
    // Pauses (one a frame while in the background) and resumes so far.
    int getPauseCount() const { return pauseCount_; }
    int getResumeCount() const { return resumeCount_; }

    HoGameSettings settings;
    HoGameOptions options;
    std::unique_ptr<SplashSequence> splash;
    // Null before the first engine and between a restart's deletion and the next frame.
    std::unique_ptr<HoEngine> engine;
    bool suspended = false;
    bool collectorsEdition = false;
    bool wideScreenInUse = false;
    bool hdGraphicsOn = false;
    bool showMousePointer = true;
    struct {
        float x = 0, y = 0, rotation = 0, zoom = 1;
    } view;
    bool clipActive = false;
    float clipRect[4] = {0, 0, 0, 0};
    bool useAtlases = true;
    // The renderer's largest texture side, read once when the window is made (0 without one), so
    // other threads never ask the GL.
    int maxTextureSize = 0;
    int textureFormat = 0;

private:
    // Before a first resource load: waits, in 10 ms steps, for the window to be in the foreground;
    // false when it is closing.
    bool waitForForeground();
    // The HD art's scale from the hd_graphics option, or the settings' fixed font scale.
    void updateGlobalScale();

    static HoGame* instance_;
    std::thread::id mainThread_;
    std::function<void()> frameObserver_;
    int pauseCount_ = 0;
    int resumeCount_ = 0;
    int enginesCreated_ = 0;
};

// The process entry's only work: build the application, run it, tear it down.
void runGame();
