#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

// A rectangle in pixels, origin at the top left.
struct KRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const KRect&) const = default;
};

// What the window tells the game through its event callback.
enum class KEventType {
    MouseDown, // button: 0 primary, 1 secondary, 2 middle; x, y in game units
    KeyDown,   // key: index in the key table (-1 for a key outside it)
    Character, // character: one Unicode code point typed
    Activated,
    Deactivated,
    Suspending,
    Resumed,
    LowMemory,
};

struct KEvent {
    KEventType type = KEventType::KeyDown;
    int button = -1;
    int key = -1;
    char32_t character = 0;
    float x = 0;
    float y = 0;
};

// The 2D view the game last asked for: translation, rotation in degrees, uniform zoom.
struct KWorldView {
    float x = 0;
    float y = 0;
    float rotation = 0;
    float zoom = 1;
};

// The game window: an SDL window with an OpenGL 3.3 core context (8-bit stencil).
// The game resolution is a logical size drawn into the letterbox viewport of the window;
// full screen is borderless desktop full screen. Input of the window's events goes to KInput.
class KWindow {
public:
    using EventHandler = std::function<bool(const KEvent&)>;

    // Starts SDL's video so that the display queries work before the window exists.
    KWindow();
    ~KWindow();
    KWindow(const KWindow&) = delete;
    KWindow& operator=(const KWindow&) = delete;

    // Size of the window in windowed mode (default: the game resolution). Set before creating.
    void setWindowedSize(int width, int height);
    bool createGameWindow(int width, int height, int depth, bool windowed, const char* title);
    bool isCreated() const { return window_ != nullptr; }

    int getGameWidth() const { return gameWidth_; }
    int getGameHeight() const { return gameHeight_; }

    // Display queries (the first display's current mode).
    void getDesktopSize(int& width, int& height) const;
    // Whether a decorated window with a client area of this size fits the usable screen.
    bool fitsOnScreen(int width, int height) const;
    // Largest texture side of the OpenGL context (0 before the window exists).
    int getMaxTextureSize() const;

    // With a fixed aspect ratio the game keeps its proportions with black bars; else it fills the window.
    void setFixedAspectRatio(bool fixed);
    bool isFixedAspectRatio() const { return fixedAspect_; }
    // The letterbox viewport in drawable pixels, origin top left.
    KRect getViewport() const { return viewport_; }
    void getDrawableSize(int& width, int& height) const;
    // Same viewport rule as the window applies, for any sizes.
    static KRect computeViewport(int drawableWidth, int drawableHeight, int gameWidth, int gameHeight,
                                 bool fixedAspect);
    // Window pixel (as the pointer reports it) to game units and back, through the viewport.
    void windowToGame(float windowX, float windowY, float& gameX, float& gameY) const;
    void gameToWindow(float gameX, float gameY, float& windowX, float& windowY) const;

    bool isFullscreen() const;
    // Switches between borderless desktop full screen and the windowed size; false when refused.
    bool setFullscreen(bool fullscreen);

    // Resets the 2D view (translation, rotation, zoom), sets the viewport and optionally clears
    // the window (bars black, the game area in the clear colour).
    void setWorldView(float x, float y, float rotation, float zoom, bool clear);
    const KWorldView& getWorldView() const { return view_; }
    // Called after every setWorldView, for the drawing code that owns the projection.
    void setViewListener(std::function<void()> listener) { viewListener_ = std::move(listener); }

    void setClearColor(float r, float g, float b, float a);
    void clear();

    // Presents the frame, holds the frame rate and processes pending events.
    void flipBackBuffer();
    void setMaxFrameRate(int framesPerSecond);
    // Milliseconds of the last frame (between the last two flips); 1000 / 60 after a reset.
    double getFrameTime() const;
    void resetFrameTimer();
    // Test hook: every frame lasts exactly this many milliseconds and flips never wait (0: real time).
    void setFixedFrameTime(double milliseconds);

    void processEvents();
    void setEventHandler(EventHandler handler) { eventHandler_ = std::move(handler); }

    bool isQuit() const { return quit_; }
    void setQuit(bool quit) { quit_ = quit; }
    // Headless, the window counts as in the foreground until an event says otherwise.
    bool isForeground() const { return foreground_; }
    bool isMinimized() const { return minimized_; }

    void showCursor(bool show);
    bool isCursorShown() const;

    // Reads the current back buffer (the whole drawable) as top-down RGBA rows.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool saveScreenshot(const std::string& pngPath) const;

    SDL_Window* sdlWindow() const { return window_; }
    uint32_t windowId() const;

private:
    void handleEvent(const SDL_Event& event);
    void updateViewport();
    void dispatch(const KEvent& event);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    int gameWidth_ = 0;
    int gameHeight_ = 0;
    int windowedWidth_ = 0;
    int windowedHeight_ = 0;
    bool fixedAspect_ = false;
    KRect viewport_;
    KWorldView view_;
    std::function<void()> viewListener_;
    float clear_[4] = {0, 0, 0, 1};
    bool quit_ = false;
    bool foreground_ = true;
    bool minimized_ = false;
    EventHandler eventHandler_;

    int maxFrameRate_ = 0;
    double fixedFrameTime_ = 0;
    double frameTime_ = 0;
    double lastFlip_ = 0; // milliseconds on the steady clock; 0: no flip since the reset
};
