/*
 * Turns calls for pointer, button, wheel, key, text and window actions into SDL events and pushes
 * them on SDL's queue; no input state is changed directly. An event that belongs to a window
 * carries that window's id, and it has no effect until KWindow::processEvents polls it. The last
 * pointer position is kept in x_ and y_: moveTo writes them and button events read them, so a
 * click at a place needs the move first.
 */
#include "Platform/System/KInputInjector.h"

#include "Platform/System/KInput.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KWindow.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace {

// SDL_PushEvent gives 1 when queued, 0 when an event filter dropped it and a negative value on
// failure; only failure is logged.
void push(SDL_Event& event) {
    if (SDL_PushEvent(&event) < 0)
        KLog::print("Game: cannot queue input: %s", SDL_GetError());
}

Sint32 toPixel(float value) {
    return static_cast<Sint32>(std::lround(value));
}

} // namespace

void KInputInjector::moveTo(float windowX, float windowY) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_.windowId();
    event.motion.x = toPixel(windowX);
    event.motion.y = toPixel(windowY);
    // The difference of the rounded positions, not the rounded difference, so the relative steps
    // add up to the absolute one: from 0.4 to 0.6 the pixel goes from 0 to 1 and xrel is 1.
    event.motion.xrel = toPixel(windowX) - toPixel(x_);
    event.motion.yrel = toPixel(windowY) - toPixel(y_);
    x_ = windowX;
    y_ = windowY;
    push(event);
}

void KInputInjector::moveToGame(float gameX, float gameY) {
    float windowX = 0, windowY = 0;
    window_.gameToWindow(gameX, gameY, windowX, windowY);
    moveTo(windowX, windowY);
}

void KInputInjector::press(int button) {
    pushButton(button, true);
}
void KInputInjector::release(int button) {
    pushButton(button, false);
}

void KInputInjector::pushButton(int button, bool down) {
    // Indexed by the game's button number. SDL counts middle as 2 and right as 3, so the number
    // cannot be passed on as it is; KWindow::handleEvent maps it back.
    static const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (button < 0 || button > 2)
        return;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window_.windowId();
    event.button.button = buttons[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = toPixel(x_);
    event.button.y = toPixel(y_);
    push(event);
}

void KInputInjector::wheel(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = window_.windowId();
    event.wheel.y = notches;
    event.wheel.preciseY = static_cast<float>(notches);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(event);
}

void KInputInjector::keyDown(int key) {
    pushKey(key, true);
}
void KInputInjector::keyUp(int key) {
    pushKey(key, false);
}

void KInputInjector::pushKey(int key, bool down) {
    int scancode = KInput::scancodeForKey(key);
    // A key without a scancode pushes nothing.
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window_.windowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    push(event);
}

void KInputInjector::text(const std::string& utf8) {
    // One event carries at most 31 bytes; cut only between whole characters.
    size_t start = 0;
    while (start < utf8.size()) {
        // The last byte of the field stays free for the terminating zero, which the zeroed event
        // supplies. With 30 ASCII bytes and a two-byte character, the cut at 31 falls inside the
        // character, so it moves back to 30.
        size_t length = std::min(utf8.size() - start, sizeof(SDL_TextInputEvent::text) - 1);
        while (start + length < utf8.size() && length > 0 &&
               (static_cast<unsigned char>(utf8[start + length]) & 0xC0) == 0x80)
            --length;
        // Reached when malformed text offers no character start to cut at; start would not advance
        // and the loop would never end.
        if (length == 0)
            break;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = window_.windowId();
        std::memcpy(event.text.text, utf8.data() + start, length);
        push(event);
        start += length;
    }
}

void KInputInjector::focus(bool gained) {
    pushWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void KInputInjector::minimize(bool minimized) {
    pushWindowEvent(minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

void KInputInjector::pushWindowEvent(int windowEvent) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_.windowId();
    event.window.event = static_cast<Uint8>(windowEvent);
    push(event);
}

void KInputInjector::quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    push(event);
}
