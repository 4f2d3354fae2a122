/*
 * Owns one SDL window with its OpenGL context and carries each frame from drawing to input.
 * createGameWindow makes both and attaches the renderer; flipBackBuffer then flushes, swaps, waits
 * for the frame cap, measures the frame time and processes events. An event goes to KInput first
 * and then to handleEvent, which updates the window's flags and passes KEvents to the handler. The
 * letterbox rectangle is stored by updateViewport and read by clear and the pointer mappings, so
 * it has to be refreshed after a size change.
 */
#include "Platform/System/KWindow.h"

#include "Platform/System/KInput.h"
#include "Platform/System/KLog.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KUtf8.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

constexpr double kDefaultFrameTime = 1000.0 / 60.0;

// The window whose drawing state the renderer follows.
KWindow* rendererWindow = nullptr;
// Title bar allowance for the fit test when the window manager cannot tell us its borders yet.
constexpr int kAssumedCaptionHeight = 32;

// The steady clock does not jump when the system time is set; only differences between two
// readings mean anything.
double nowMilliseconds() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// On X11, the size of the window's GL drawable as the X server has it. SDL assumes the size it
// asked for after a mode change, which nobody grants without a window manager (and a late event
// can bring back an old size), so drawing and the pointer follow the server. False elsewhere.
bool serverDrawableSize(int& width, int& height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return false;
    using CurrentDisplay = void* (*)();
    using CurrentDrawable = unsigned long (*)();
    using QueryDrawable = void (*)(void*, unsigned long, int, unsigned int*);
    // The entry points are looked up once and kept; a missing one is null and makes the function
    // return false below.
    static const auto display = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    static const auto drawable = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    static const auto query = reinterpret_cast<QueryDrawable>(SDL_GL_GetProcAddress("glXQueryDrawable"));
    constexpr int kGlxWidth = 0x801D, kGlxHeight = 0x801E;
    // GLX answers for the drawable current on the calling thread, so the window's context must be
    // current here.
    void* server = display ? display() : nullptr;
    const unsigned long current = drawable ? drawable() : 0;
    if (!server || !current || !query)
        return false;
    unsigned int w = 0, h = 0;
    query(server, current, kGlxWidth, &w);
    query(server, current, kGlxHeight, &h);
    // Both start at 0, so a query that wrote nothing shows here.
    if (w == 0 || h == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

// SDL's video and the OpenGL library stay loaded for the life of the process: windows come and
// go (tests make many), and unloading the driver between them gains nothing.
static bool startVideo() {
    // The initializer runs once, and later windows get the first answer, a failure included.
    static const bool started = [] {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            KLog::print("Game: cannot start video: %s", SDL_GetError());
            return false;
        }
        // Only logged: video still counts as started.
        if (SDL_GL_LoadLibrary(nullptr) != 0)
            KLog::print("Game: cannot load OpenGL: %s", SDL_GetError());
        return true;
    }();
    return started;
}

KWindow::KWindow() : videoStarted_(startVideo()) {}

KWindow::~KWindow() {
    // The renderer is let go while the context still exists, and only when it follows this window,
    // since a window made later may have taken it over.
    if (rendererWindow == this) {
        KRenderer::attachWindow(nullptr);
        KRenderer::shutdown();
        rendererWindow = nullptr;
    }
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
}

void KWindow::setWindowedSize(int width, int height) {
    // Only remembered: it takes effect when the window is created or next leaves full screen.
    windowedWidth_ = width;
    windowedHeight_ = height;
}

bool KWindow::createGameWindow(int width, int height, int depth, bool windowed, const char* title) {
    // One object makes one window: a second call is refused while the first window exists.
    if (!videoStarted_ || window_ || width <= 0 || height <= 0)
        return false;
    if (depth != 32)
        KLog::print("Game: %d bits per pixel asked, using 32", depth);
    // SDL reads these attributes when the window and context are made, so they must be set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    gameWidth_ = width;
    gameHeight_ = height;
    // A size given earlier through setWindowedSize wins; otherwise the window takes the game's
    // size.
    if (windowedWidth_ <= 0 || windowedHeight_ <= 0) {
        windowedWidth_ = width;
        windowedHeight_ = height;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    int createWidth = windowedWidth_, createHeight = windowedHeight_;
    if (!windowed) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made at the desktop's size straight away: some GL drivers never follow the resize
        // from the windowed size to the full screen.
        int desktopWidth = 0, desktopHeight = 0;
        // There is no window yet, so this asks for display 0. On failure it gives zeros, and the
        // windowed size stays.
        getDesktopSize(desktopWidth, desktopHeight);
        if (desktopWidth > 0 && desktopHeight > 0) {
            createWidth = desktopWidth;
            createHeight = desktopHeight;
        }
    }
    window_ = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, createWidth,
                               createHeight, flags);
    if (!window_) {
        KLog::print("Game: cannot create window: %s", SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        KLog::print("Game: cannot create OpenGL 3.3 context: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        // Cleared so that a later call can try again.
        window_ = nullptr;
        return false;
    }
    // Our own frame cap holds the rate; vertical sync only where the driver offers it.
    if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    quit_ = false;
    foreground_ = true;
    minimized_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
    // Needs the game size and the context set above: the letterbox depends on the first, and the
    // drawable's size may be read through the second.
    updateViewport();
    resetFrameTimer();
    KRenderer::attachWindow(this);
    rendererWindow = this;
    return true;
}

void KWindow::getDesktopSize(int& width, int& height) const {
    SDL_DisplayMode mode{};
    // A negative index means SDL could not tell the display, and display 0 is used.
    int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        width = height = 0;
        return;
    }
    width = mode.w;
    height = mode.h;
}

bool KWindow::fitsOnScreen(int width, int height) const {
    SDL_Rect usable{};
    int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return false;
    // The assumed caption stays in use without a window and in full screen. With 1040 usable rows,
    // a height of 1008 then fits exactly and 1009 does not.
    int top = kAssumedCaptionHeight, left = 0, bottom = 0, right = 0;
    if (window_ && !isFullscreen() && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
        // The failed call may have written to these, so they are set again.
        top = kAssumedCaptionHeight;
        left = bottom = right = 0;
    }
    return width + left + right <= usable.w && height + top + bottom <= usable.h;
}

int KWindow::getMaxTextureSize() const { return context_ ? KRenderer::getMaxTextureSize() : 0; }

void KWindow::setFixedAspectRatio(bool fixed) {
    fixedAspect_ = fixed;
    updateViewport();
}

void KWindow::getDrawableSize(int& width, int& height) const {
    width = height = 0;
    // SDL is asked only when the server gave no size; without a window both stay 0.
    if (window_ && !(context_ && serverDrawableSize(width, height)))
        SDL_GL_GetDrawableSize(window_, &width, &height);
}

// The window's size in the units of pointer events and its drawable's, for the mappings.
static void windowAndDrawableSizes(SDL_Window* window, bool hasContext, int& windowWidth, int& windowHeight, int& drawableWidth,
                     int& drawableHeight) {
    windowWidth = windowHeight = drawableWidth = drawableHeight = 0;
    if (!window)
        return;
    // X11 knows no pixel scale: where the server gives the size, the window has it too.
    if (hasContext && serverDrawableSize(drawableWidth, drawableHeight)) {
        windowWidth = drawableWidth;
        windowHeight = drawableHeight;
        return;
    }
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
}

KRect KWindow::computeViewport(int drawableWidth, int drawableHeight, int gameWidth, int gameHeight, bool fixedAspect) {
    KRect full{0, 0, drawableWidth, drawableHeight};
    // Without a fixed aspect, or with a size that would break the divisions, the whole drawable is
    // used.
    if (!fixedAspect || gameWidth <= 0 || gameHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0)
        return full;
    // The smaller ratio keeps the whole game visible. A game of 800x600 in 1920x1080 has ratios
    // 2.4 and 1.8; 1.8 gives 1440x1080 at x 240, y 0, with bars left and right.
    double scale =
        std::min(static_cast<double>(drawableWidth) / gameWidth, static_cast<double>(drawableHeight) / gameHeight);
    int width = std::min(drawableWidth, static_cast<int>(std::lround(gameWidth * scale)));
    int height = std::min(drawableHeight, static_cast<int>(std::lround(gameHeight * scale)));
    return KRect{(drawableWidth - width) / 2, (drawableHeight - height) / 2, width, height};
}

void KWindow::updateViewport() {
    int width = 0, height = 0;
    getDrawableSize(width, height);
    viewport_ = computeViewport(width, height, gameWidth_, gameHeight_, fixedAspect_);
}

void KWindow::windowToGame(float windowX, float windowY, float& gameX, float& gameY) const {
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    windowAndDrawableSizes(window_, context_ != nullptr, windowWidth, windowHeight, drawableWidth, drawableHeight);
    // Without usable sizes the position passes through unchanged, which also keeps zero out of the
    // divisions.
    if (windowWidth <= 0 || windowHeight <= 0 || viewport_.width <= 0 || viewport_.height <= 0) {
        gameX = windowX;
        gameY = windowY;
        return;
    }
    // First from window units to drawable pixels, which differ on scaled displays; the viewport is
    // in drawable pixels.
    float pixelX = windowX * static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
    float pixelY = windowY * static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
    // Takes off the bar, then scales. With the viewport 1440 wide at x 240 and a game width of
    // 800, pixel 960 gives 400. Nothing is clamped: pixel 0, on the bar, gives about -133.
    gameX = (pixelX - static_cast<float>(viewport_.x)) * static_cast<float>(gameWidth_) /
            static_cast<float>(viewport_.width);
    gameY = (pixelY - static_cast<float>(viewport_.y)) * static_cast<float>(gameHeight_) /
            static_cast<float>(viewport_.height);
}

void KWindow::gameToWindow(float gameX, float gameY, float& windowX, float& windowY) const {
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    windowAndDrawableSizes(window_, context_ != nullptr, windowWidth, windowHeight, drawableWidth, drawableHeight);
    // Guards the divisors of this direction, which are the game's and the drawable's sizes.
    if (drawableWidth <= 0 || drawableHeight <= 0 || gameWidth_ <= 0 || gameHeight_ <= 0) {
        windowX = gameX;
        windowY = gameY;
        return;
    }
    // The inverse of windowToGame: 400 becomes 240 + 400 * 1440 / 800 = 960.
    float pixelX =
        static_cast<float>(viewport_.x) + gameX * static_cast<float>(viewport_.width) / static_cast<float>(gameWidth_);
    float pixelY = static_cast<float>(viewport_.y) +
                   gameY * static_cast<float>(viewport_.height) / static_cast<float>(gameHeight_);
    windowX = pixelX * static_cast<float>(windowWidth) / static_cast<float>(drawableWidth);
    windowY = pixelY * static_cast<float>(windowHeight) / static_cast<float>(drawableHeight);
}

bool KWindow::isFullscreen() const {
    // The desktop flag is made of several bits and shares one with plain full screen, so the whole
    // mask is compared.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool KWindow::setFullscreen(bool fullscreen) {
    if (!window_)
        return false;
    // Already in the wanted mode counts as success and leaves the window's size alone.
    if (fullscreen == isFullscreen())
        return true;
    if (fullscreen) {
        // SDL takes the desktop's size for granted once the window is full screen, but without
        // a window manager nobody resizes it: it is given that size first, as at creation.
        SDL_Rect desktop{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &desktop) == 0) {
            SDL_SetWindowPosition(window_, desktop.x, desktop.y);
            SDL_SetWindowSize(window_, desktop.w, desktop.h);
        }
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        KLog::print("Game: cannot switch full screen: %s", SDL_GetError());
        return false;
    }
    if (!fullscreen) {
        // Entering full screen gave the window the desktop's size, so the windowed size has to be
        // put back, and only after full screen has ended.
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    updateViewport();
    return true;
}

void KWindow::setWorldView(float x, float y, float rotation, float zoom, bool clearView) {
    view_ = KWorldView{x, y, rotation, zoom};
    // The GL viewport is the renderer's, set by its view listener.
    if (context_) {
        // The letterbox is renewed before the clear, which takes its bars and clear area from it.
        updateViewport();
        if (clearView)
            clear();
    }
    // Called last, so the listener finds the new view and viewport in place; it is called without
    // a context too.
    if (viewListener_)
        viewListener_();
}

void KWindow::setClearColor(float r, float g, float b, float a) {
    clear_[0] = r;
    clear_[1] = g;
    clear_[2] = b;
    clear_[3] = a;
}

void KWindow::clear() {
    if (!context_)
        return;
    // Drawing the renderer still holds has to reach GL first, or it would land on top of the
    // cleared picture.
    KRenderer::flush();
    int width = 0, height = 0;
    getDrawableSize(width, height);
    // glClear is limited by the scissor test, so the test is switched off for the bars, and its
    // state and box are put back at the end for whoever set them.
    GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glDisable(GL_SCISSOR_TEST);
    // A viewport that differs from the whole drawable leaves bars: everything is cleared to black
    // first, then only the viewport to the clear colour.
    bool bars = viewport_ != KRect{0, 0, width, height};
    if (bars) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom and the viewport from the top. With a drawable 1001 high
        // and a viewport of 800 at y 100, the box starts at 1001 - 100 - 800 = 101.
        glScissor(viewport_.x, height - viewport_.y - viewport_.height, viewport_.width, viewport_.height);
    }
    glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (scissorOn)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

void KWindow::flipBackBuffer() {
    if (window_) {
        KRenderer::flush();
        SDL_GL_SwapWindow(window_);
    }
    // With a fixed frame time neither the cap nor the measurement applies, and the frame does not
    // wait here.
    if (fixedFrameTime_ <= 0) {
        double now = nowMilliseconds();
        if (maxFrameRate_ > 0 && lastFlip_ != 0) {
            // At a cap of 60 a frame is due 16.67 ms after the last flip; if 10 ms have passed, it
            // sleeps for 6.67 ms.
            double due = lastFlip_ + 1000.0 / maxFrameRate_;
            if (now < due) {
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(due - now));
                // Read again because a sleep may last longer than asked, and the frame time must
                // hold what really passed.
                now = nowMilliseconds();
            }
        }
        // The first flip after a reset has nothing to measure from, so getFrameTime keeps giving
        // its default.
        if (lastFlip_ != 0)
            frameTime_ = now - lastFlip_;
        lastFlip_ = now;
    }
    // Comes after the measurement, so time spent in event handlers counts towards the next frame.
    processEvents();
}

void KWindow::setMaxFrameRate(int framesPerSecond) {
    // 0 means no cap, and a negative rate is taken as 0.
    maxFrameRate_ = std::max(0, framesPerSecond);
}

double KWindow::getFrameTime() const {
    if (fixedFrameTime_ > 0)
        return fixedFrameTime_;
    return frameTime_ > 0 ? frameTime_ : kDefaultFrameTime;
}

void KWindow::resetFrameTimer() {
    // Both zeros matter: the next flip neither waits nor counts the time since the last one, so a
    // long pause does not become one huge frame.
    frameTime_ = 0;
    lastFlip_ = 0;
}

void KWindow::setFixedFrameTime(double milliseconds) {
    // Zero or less goes back to measured time.
    fixedFrameTime_ = milliseconds > 0 ? milliseconds : 0;
}

void KWindow::processEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // KInput goes first because handleEvent reads the pointer position back from it for mouse
        // events.
        KInput::handleEvent(event, *this);
        handleEvent(event);
    }
}

void KWindow::dispatch(const KEvent& event) {
    if (eventHandler_)
        eventHandler_(event);
}

void KWindow::handleEvent(const SDL_Event& event) {
    KEvent out;
    switch (event.type) {
    case SDL_QUIT:
        // Only a mark: the window stays open.
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The flag changes before the dispatch, so the handler already sees the new state.
            foreground_ = true;
            out.type = KEventType::Activated;
            dispatch(out);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            foreground_ = false;
            out.type = KEventType::Deactivated;
            dispatch(out);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimized_ = false;
            break;
        // SDL sends this for size changes made by the user and by the program alike, so the
        // letterbox follows both.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            updateViewport();
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        out.type = KEventType::Suspending;
        dispatch(out);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        out.type = KEventType::Resumed;
        dispatch(out);
        break;
    case SDL_APP_LOWMEMORY:
        out.type = KEventType::LowMemory;
        dispatch(out);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (!KInput::isMouseEnabled())
            break;
        out.type = KEventType::MouseDown;
        // The reverse of the injector's table; other buttons are still dispatched, as -1.
        out.button = event.button.button == SDL_BUTTON_LEFT     ? 0
                     : event.button.button == SDL_BUTTON_RIGHT  ? 1
                     : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
        out.x = KInput::getMouseX();
        out.y = KInput::getMouseY();
        dispatch(out);
        break;
    case SDL_KEYDOWN:
        out.type = KEventType::KeyDown;
        out.key = KInput::keyForScancode(event.key.keysym.scancode);
        dispatch(out);
        break;
    case SDL_TEXTINPUT: {
        // The length is bounded by the field, so text that fills it without a terminating zero is
        // not read past its end.
        const std::string_view text(event.text.text, strnlen(event.text.text, sizeof event.text.text));
        out.type = KEventType::Character;
        // One Character event for each code point, not each byte: a two-byte letter gives one.
        // decodeUtf8At moves pos by at least one, so malformed text cannot stall the loop.
        for (size_t pos = 0; pos < text.size();) {
            out.character = decodeUtf8At(text, pos);
            dispatch(out);
        }
        break;
    }
    default:
        break;
    }
}

void KWindow::showCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool KWindow::isCursorShown() const {
    // SDL_QUERY asks for the state without changing it.
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

bool KWindow::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = height = 0;
    if (!context_)
        return false;
    getDrawableSize(width, height);
    std::vector<uint32_t> argb;
    // On failure width and height keep the drawable's size, and rgba is left as it was.
    if (!KRenderer::readPixels(0, 0, width, height, argb))
        return false;
    rgba.resize(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t p = argb[i];
        uint8_t* out = rgba.data() + i * 4;
        // Shifts put the bytes in R, G, B, A order whatever the machine's byte order: 0xFF102030
        // becomes 10 20 30 FF.
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
        out[3] = uint8_t(p >> 24);
    }
    return true;
}

bool KWindow::saveScreenshot(const std::string& pngPath) const {
    int width = 0, height = 0;
    getDrawableSize(width, height);
    std::vector<uint32_t> argb;
    // The context is tested first, so the renderer is not asked to read without one. The writer
    // takes the ARGB words as read, without the reordering of readPixels.
    return context_ && KRenderer::readPixels(0, 0, width, height, argb) &&
           KPngWriter::writeFile(pngPath, width, height, argb.data());
}

uint32_t KWindow::windowId() const {
    // SDL gives no window the id 0, so 0 stands for no window.
    return window_ ? SDL_GetWindowID(window_) : 0;
}
