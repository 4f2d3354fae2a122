/*
 * Owns the SDL window and its OpenGL context, and gathers quit requests. createGameWindow must
 * succeed before clear or flipBackBuffer is used, as both need the context. Each flip also drains
 * the event queue, so a loop that keeps flipping keeps isQuit current.
 */
#include "Platform/KWindow.h"

#include "Platform/KLog.h"

#include <SDL.h>
#include <epoxy/gl.h>

KWindow::KWindow() = default;

// The context goes before its window. The video subsystem is released only if a window exists,
// because the failure paths of createGameWindow have already released it and left both pointers
// null.
KWindow::~KWindow() {
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (window_ || context_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool KWindow::createGameWindow(int width, int height, int depth, bool windowed, const char* title) {
    (void)depth;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        KLog::print("Game: cannot start video: %s", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (!windowed)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        KLog::print("Game: cannot create window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        KLog::print("Game: cannot create OpenGL 3.3 context: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Stores the requested size, which later window resizing does not change.
    gameWidth_ = width;
    gameHeight_ = height;
    return true;
}

void KWindow::setClearColor(float r, float g, float b, float a) {
    clear_[0] = r;
    clear_[1] = g;
    clear_[2] = b;
    clear_[3] = a;
}

void KWindow::clear() {
    glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void KWindow::processEvents() {
    SDL_Event event;
    // Events other than quit are discarded here, so code that polls SDL afterwards won't see them.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            quit_ = true;
    }
}

void KWindow::flipBackBuffer() {
    SDL_GL_SwapWindow(window_);
    processEvents();
}
