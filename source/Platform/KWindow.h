#pragma once

#include <string>

struct SDL_Window;

// The game window: an SDL window with an OpenGL 3.3 core context (8-bit stencil).
// The game resolution is a logical size, letterboxed into the window.
class KWindow {
public:
    KWindow();
    ~KWindow();
    KWindow(const KWindow&) = delete;
    KWindow& operator=(const KWindow&) = delete;

    bool createGameWindow(int width, int height, int depth, bool windowed, const char* title);

    int getWidth() const { return gameWidth_; }
    int getHeight() const { return gameHeight_; }

    void setClearColor(float r, float g, float b, float a);
    void clear();
    void processEvents();
    void flipBackBuffer();

    bool isQuit() const { return quit_; }
    void setQuit(bool quit) { quit_ = quit; }

    SDL_Window* sdlWindow() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int gameWidth_ = 0;
    int gameHeight_ = 0;
    float clear_[4] = {0, 0, 0, 1};
    bool quit_ = false;
};
