/*
 * Turns SDL events into keyboard and mouse state that can be polled. handleEvent records keys by
 * scancode, buttons, wheel and pointer in one shared InputState; the queries read it and translate
 * keys to scancodes through keyTable. A fresh press sets a held flag, which the release clears,
 * and a latch, which stays until clearLatches, so the frame loop has to call that once the presses
 * have been read. Nothing here takes a lock, so events and queries belong on one thread.
 */
#include "Platform/System/KInput.h"

#include "Platform/System/KWindow.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Which Num Lock state a keypad scancode needs to mean a key of the table.
enum class NumLock : uint8_t { Any, On, Off };

struct Binding {
    SDL_Scancode scancode;
    NumLock when;
};

// Room for three bindings a key; bind does not check the limit, so a fourth would write past the
// array.
struct KeyBindings {
    Binding bindings[3];
    int count = 0;
};

constexpr int kWheelNotch = 120;

struct InputState {
    // Indexed by scancode, not by key, so a keypad key held while Num Lock changes starts to mean
    // another key.
    std::array<bool, SDL_NUM_SCANCODES> held{};
    std::array<bool, SDL_NUM_SCANCODES> latched{};
    bool buttonHeld[2] = {false, false};
    bool buttonLatched[2] = {false, false};
    int wheel = 0;
    float mouseX = 0;
    float mouseY = 0;
    int windowX = 0; // the system pointer in window pixels, as its last event gave it
    int windowY = 0;
    bool mouseEnabled = true;
    // Exactly 1 selects the direct mapping of the system pointer; other values scale its motion.
    float cursorSpeed = 1;
    bool numLock = false;
    bool scrollLock = false;
    bool togglesKnown = false;
};

InputState& inputState() {
    static InputState s;
    return s;
}

// The key table: every key with the scancodes that produce it. Without Num Lock the keypad
// acts as the navigation keys and its 5 as Clear, as a PC keyboard does.
const std::array<KeyBindings, kKeyCount>& keyTable() {
    // Built once, on first use. The order of a key's bindings matters, because scancodeForKey
    // returns the first.
    static const std::array<KeyBindings, kKeyCount> table = [] {
        std::array<KeyBindings, kKeyCount> t{};
        auto bind = [&t](int key, SDL_Scancode code, NumLock when = NumLock::Any) {
            KeyBindings& b = t[static_cast<size_t>(key)];
            b.bindings[b.count++] = Binding{code, when};
        };
        bind(kKeyLeft, SDL_SCANCODE_LEFT);
        bind(kKeyLeft, SDL_SCANCODE_KP_4, NumLock::Off);
        bind(kKeyUp, SDL_SCANCODE_UP);
        bind(kKeyUp, SDL_SCANCODE_KP_8, NumLock::Off);
        bind(kKeyDown, SDL_SCANCODE_DOWN);
        bind(kKeyDown, SDL_SCANCODE_KP_2, NumLock::Off);
        bind(kKeyRight, SDL_SCANCODE_RIGHT);
        bind(kKeyRight, SDL_SCANCODE_KP_6, NumLock::Off);
        bind(kKeySpace, SDL_SCANCODE_SPACE);
        bind(kKeyLeftShift, SDL_SCANCODE_LSHIFT);
        bind(kKeyRightShift, SDL_SCANCODE_RSHIFT);
        bind(kKeyEnter, SDL_SCANCODE_RETURN);
        bind(kKeyEnter, SDL_SCANCODE_KP_ENTER);
        bind(kKeyRightCtrl, SDL_SCANCODE_RCTRL);
        bind(kKeyLeftCtrl, SDL_SCANCODE_LCTRL);
        for (int i = 0; i < 12; ++i)
            bind(kKeyF1 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i));
        bind(kKeyBackspace, SDL_SCANCODE_BACKSPACE);
        bind(kKeyTab, SDL_SCANCODE_TAB);
        bind(kKeyEscape, SDL_SCANCODE_ESCAPE);
        for (int i = 0; i < 26; ++i)
            bind(kKeyA + i, static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
        // SDL orders its digit scancodes 1 to 9 and then 0, so 0 is bound apart from the run, here
        // and on the keypad.
        bind(kKey0, SDL_SCANCODE_0);
        for (int i = 1; i < 10; ++i)
            bind(kKey0 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1));
        bind(kKeyPad0, SDL_SCANCODE_KP_0, NumLock::On);
        for (int i = 1; i < 10; ++i)
            bind(kKeyPad0 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i - 1), NumLock::On);
        bind(kKeyPadMultiply, SDL_SCANCODE_KP_MULTIPLY);
        bind(kKeyPadPlus, SDL_SCANCODE_KP_PLUS);
        bind(kKeyPadMinus, SDL_SCANCODE_KP_MINUS);
        bind(kKeyPadDecimal, SDL_SCANCODE_KP_PERIOD, NumLock::On);
        bind(kKeyPadDivide, SDL_SCANCODE_KP_DIVIDE);
        bind(kKeyClear, SDL_SCANCODE_KP_5, NumLock::Off);
        bind(kKeyClear, SDL_SCANCODE_CLEAR);
        bind(kKeyAlt, SDL_SCANCODE_LALT);
        bind(kKeyAlt, SDL_SCANCODE_RALT);
        bind(kKeyLeftWindows, SDL_SCANCODE_LGUI);
        bind(kKeyRightWindows, SDL_SCANCODE_RGUI);
        bind(kKeyNumLock, SDL_SCANCODE_NUMLOCKCLEAR);
        bind(kKeyScrollLock, SDL_SCANCODE_SCROLLLOCK);
        bind(kKeySemicolon, SDL_SCANCODE_SEMICOLON);
        bind(kKeyEquals, SDL_SCANCODE_EQUALS);
        bind(kKeyComma, SDL_SCANCODE_COMMA);
        bind(kKeyMinus, SDL_SCANCODE_MINUS);
        bind(kKeyPeriod, SDL_SCANCODE_PERIOD);
        bind(kKeySlash, SDL_SCANCODE_SLASH);
        bind(kKeyBackquote, SDL_SCANCODE_GRAVE);
        bind(kKeyLeftBracket, SDL_SCANCODE_LEFTBRACKET);
        bind(kKeyBackslash, SDL_SCANCODE_BACKSLASH);
        bind(kKeyRightBracket, SDL_SCANCODE_RIGHTBRACKET);
        bind(kKeyApostrophe, SDL_SCANCODE_APOSTROPHE);
        bind(kKeyEnd, SDL_SCANCODE_END);
        bind(kKeyEnd, SDL_SCANCODE_KP_1, NumLock::Off);
        bind(kKeyHome, SDL_SCANCODE_HOME);
        bind(kKeyHome, SDL_SCANCODE_KP_7, NumLock::Off);
        bind(kKeyDelete, SDL_SCANCODE_DELETE);
        bind(kKeyDelete, SDL_SCANCODE_KP_PERIOD, NumLock::Off);
        bind(kKeyInsert, SDL_SCANCODE_INSERT);
        bind(kKeyInsert, SDL_SCANCODE_KP_0, NumLock::Off);
        bind(kKeyPrintScreen, SDL_SCANCODE_PRINTSCREEN);
        bind(kKeyPageUp, SDL_SCANCODE_PAGEUP);
        bind(kKeyPageUp, SDL_SCANCODE_KP_9, NumLock::Off);
        bind(kKeyPageDown, SDL_SCANCODE_PAGEDOWN);
        bind(kKeyPageDown, SDL_SCANCODE_KP_3, NumLock::Off);
        return t;
    }();
    return table;
}

// On and Off must agree with the lock: Off with Num Lock off compares false with false and
// applies.
bool applies(NumLock when, bool numLock) {
    return when == NumLock::Any || (when == NumLock::On) == numLock;
}

void syncToggles() {
    InputState& s = inputState();
    SDL_Keymod mod = SDL_GetModState();
    s.numLock = (mod & KMOD_NUM) != 0;
    s.scrollLock = (mod & KMOD_SCROLL) != 0;
    s.togglesKnown = true;
}

// Reads the toggles from SDL when they are not known yet, at first use or after reset; later key
// presses keep them up to date in handleEvent.
void ensureToggles() {
    if (!inputState().togglesKnown)
        syncToggles();
}

// The result indexes the button arrays; -1 stands for a button that is not tracked, such as the
// middle one.
int buttonIndex(uint8_t sdlButton) {
    if (sdlButton == SDL_BUTTON_LEFT)
        return 0;
    if (sdlButton == SDL_BUTTON_RIGHT)
        return 1;
    return -1;
}

// At speed 1 the position comes straight from the window mapping and may lie outside the game
// area. At other speeds it builds on the last position, so the game pointer can drift apart from
// the system pointer.
void movePointerTo(float windowX, float windowY, float relX, float relY, const KWindow& window) {
    InputState& s = inputState();
    if (s.cursorSpeed == 1.0f) {
        window.windowToGame(windowX, windowY, s.mouseX, s.mouseY);
        return;
    }
    // Scaled movement: the game pointer travels by the motion times the speed, inside the game area.
    float originX = 0, originY = 0, unitX = 0, unitY = 0;
    // The difference between two mapped points is the game units per window pixel, with the
    // letterbox offset cancelled out. At 0.5 units a pixel and speed 2, a motion of 10 pixels
    // moves the pointer by 10 units.
    window.windowToGame(0, 0, originX, originY);
    window.windowToGame(1, 1, unitX, unitY);
    s.mouseX = std::clamp(s.mouseX + relX * (unitX - originX) * s.cursorSpeed, 0.0f,
                          static_cast<float>(window.getGameWidth()));
    s.mouseY = std::clamp(s.mouseY + relY * (unitY - originY) * s.cursorSpeed, 0.0f,
                          static_cast<float>(window.getGameHeight()));
}

} // namespace

// One binding that applies under the current Num Lock state and is held or latched is enough. The
// two lock keys return before that test, so their answer does not tell whether the key itself is
// pressed.
bool KInput::isKeyDown(int key) {
    if (key < 0 || key >= kKeyCount)
        return false;
    if (key == kKeyNumLock)
        return isNumLockOn();
    if (key == kKeyScrollLock)
        return isScrollLockOn();
    ensureToggles();
    const InputState& s = inputState();
    const KeyBindings& b = keyTable()[static_cast<size_t>(key)];
    for (int i = 0; i < b.count; ++i) {
        const Binding& binding = b.bindings[i];
        if (applies(binding.when, s.numLock) && (s.held[binding.scancode] || s.latched[binding.scancode]))
            return true;
    }
    return false;
}

bool KInput::isNumLockOn() {
    ensureToggles();
    return inputState().numLock;
}

bool KInput::isScrollLockOn() {
    ensureToggles();
    return inputState().scrollLock;
}

float KInput::getMouseX() {
    return inputState().mouseX;
}
float KInput::getMouseY() {
    return inputState().mouseY;
}

void KInput::getWindowPointer(int& x, int& y) {
    x = inputState().windowX;
    y = inputState().windowY;
}

bool KInput::isLeftDown() {
    const InputState& s = inputState();
    return s.buttonLatched[0] || s.buttonHeld[0] || (!s.mouseEnabled && isKeyDown(kKeyEnter));
}

bool KInput::isRightDown() {
    const InputState& s = inputState();
    return s.buttonLatched[1] || s.buttonHeld[1];
}

bool KInput::isButtonHeld(int button) {
    return button >= 0 && button < 2 && inputState().buttonHeld[button];
}

bool KInput::isButtonLatched(int button) {
    return button >= 0 && button < 2 && inputState().buttonLatched[button];
}

// Held flags stay, so a key that is still pressed goes on reading as down.
void KInput::clearLatches() {
    InputState& s = inputState();
    s.latched.fill(false);
    s.buttonLatched[0] = s.buttonLatched[1] = false;
}

// Reading empties the sum: two notches give 240 once, then 0. A sum beyond the int16_t range is
// cut to its limit, and the excess is dropped rather than kept for the next call.
int16_t KInput::takeWheelDelta() {
    InputState& s = inputState();
    int delta = std::clamp(s.wheel, static_cast<int>(std::numeric_limits<int16_t>::min()),
                           static_cast<int>(std::numeric_limits<int16_t>::max()));
    s.wheel = 0;
    return static_cast<int16_t>(delta);
}

void KInput::setMouseEnabled(bool enabled) {
    InputState& s = inputState();
    s.mouseEnabled = enabled;
    // handleEvent ignores releases while the mouse is disabled, so a button held at this moment
    // would otherwise stay held.
    if (!enabled) {
        s.buttonHeld[0] = s.buttonHeld[1] = false;
        s.buttonLatched[0] = s.buttonLatched[1] = false;
    }
}

bool KInput::isMouseEnabled() {
    return inputState().mouseEnabled;
}

// Zero, negative, infinite and NaN speeds fall back to 1, which keeps them out of the scaling in
// movePointerTo.
void KInput::setCursorSpeed(float speed) {
    inputState().cursorSpeed = std::isfinite(speed) && speed > 0 ? speed : 1.0f;
}

float KInput::getCursorSpeed() {
    return inputState().cursorSpeed;
}

// Pointer position, cursor speed and whether the mouse is enabled are kept. Clearing togglesKnown
// makes the next query that needs a toggle read it from SDL.
void KInput::reset() {
    InputState& s = inputState();
    s.held.fill(false);
    s.latched.fill(false);
    s.buttonHeld[0] = s.buttonHeld[1] = false;
    s.buttonLatched[0] = s.buttonLatched[1] = false;
    s.wheel = 0;
    s.togglesKnown = false;
}

// Searches the keys in index order for a binding that applies now. The keypad's 7 gives 68 (Pad7)
// with Num Lock on and 94 (Home) with it off.
int KInput::keyForScancode(int scancode) {
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
        return -1;
    ensureToggles();
    const auto& table = keyTable();
    for (int key = 0; key < kKeyCount; ++key) {
        const KeyBindings& b = table[static_cast<size_t>(key)];
        for (int i = 0; i < b.count; ++i)
            if (b.bindings[i].scancode == scancode && applies(b.bindings[i].when, inputState().numLock))
                return key;
    }
    return -1;
}

const char* KInput::keyName(int key) {
    // The order must match KKey, since the key is the index. A key added to the enum without a
    // name here would leave a null at the end, which keyFromName would pass to the comparison.
    static const char* const names[kKeyCount] = {
        "Left",       "Up",          "Down",        "Right",
        "Space",      "LeftShift",   "RightShift",  "Enter",
        "RightCtrl",  "LeftCtrl",    "F1",          "F2",
        "F3",         "F4",          "F5",          "F6",
        "F7",         "F8",          "F9",          "F10",
        "F11",        "F12",         "Backspace",   "Tab",
        "Escape",     "A",           "B",           "C",
        "D",          "E",           "F",           "G",
        "H",          "I",           "J",           "K",
        "L",          "M",           "N",           "O",
        "P",          "Q",           "R",           "S",
        "T",          "U",           "V",           "W",
        "X",          "Y",           "Z",           "0",
        "1",          "2",           "3",           "4",
        "5",          "6",           "7",           "8",
        "9",          "Pad0",        "Pad1",        "Pad2",
        "Pad3",       "Pad4",        "Pad5",        "Pad6",
        "Pad7",       "Pad8",        "Pad9",        "PadMultiply",
        "PadPlus",    "PadMinus",    "PadDecimal",  "PadDivide",
        "Clear",      "Alt",         "LeftWindows", "RightWindows",
        "NumLock",    "ScrollLock",  "Semicolon",   "Equals",
        "Comma",      "Minus",       "Period",      "Slash",
        "Backquote",  "LeftBracket", "Backslash",   "RightBracket",
        "Apostrophe", "End",         "Home",        "Delete",
        "Insert",     "PrintScreen", "PageUp",      "PageDown",
    };
    return key >= 0 && key < kKeyCount ? names[key] : nullptr;
}

// Case does not matter: "escape" and "ESCAPE" both give 24.
int KInput::keyFromName(const char* name) {
    if (!name)
        return -1;
    for (int key = 0; key < kKeyCount; ++key)
        if (SDL_strcasecmp(keyName(key), name) == 0)
            return key;
    return -1;
}

// Enter gives the main Return key, its first binding, not the keypad's. Num Lock is not consulted,
// so the code for Pad5 means that key only while Num Lock is on.
int KInput::scancodeForKey(int key) {
    if (key < 0 || key >= kKeyCount)
        return SDL_SCANCODE_UNKNOWN;
    return keyTable()[static_cast<size_t>(key)].bindings[0].scancode;
}

void KInput::handleEvent(const SDL_Event& event, const KWindow& window) {
    InputState& s = inputState();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Scancode code = event.key.keysym.scancode;
        if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES)
            return;
        bool down = event.type == SDL_KEYDOWN;
        // Auto-repeat neither flips a toggle nor latches, so a lock key kept down toggles once and
        // repeats do not undo clearLatches.
        if (down && !event.key.repeat) {
            ensureToggles();
            if (code == SDL_SCANCODE_NUMLOCKCLEAR)
                s.numLock = !s.numLock;
            else if (code == SDL_SCANCODE_SCROLLLOCK)
                s.scrollLock = !s.scrollLock;
            s.latched[code] = true;
        }
        // A release clears only this flag; the latch set by the press outlives it.
        s.held[code] = down;
        break;
    }
    case SDL_MOUSEMOTION:
        s.windowX = event.motion.x;
        s.windowY = event.motion.y;
        movePointerTo(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                      static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel), window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        s.windowX = event.button.x;
        s.windowY = event.button.y;
        // At a scaled speed only motion events move the game pointer; taking the click's position
        // would make it jump to the system pointer.
        if (s.cursorSpeed == 1.0f)
            window.windowToGame(static_cast<float>(event.button.x), static_cast<float>(event.button.y), s.mouseX,
                                s.mouseY);
        int index = buttonIndex(event.button.button);
        if (index < 0 || !s.mouseEnabled)
            break;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        s.buttonHeld[index] = down;
        if (down)
            s.buttonLatched[index] = true;
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.y;
        // SDL reports reversed signs for a flipped wheel, so negating makes away from the player
        // positive again.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        s.wheel += notches * kWheelNotch;
        s.wheel = std::clamp(s.wheel, -0x10000, 0x10000);
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys released while another window has the focus never reach us.
            s.held.fill(false);
            // Latches are left alone, so a press made before the focus went is still seen until
            // clearLatches.
            s.buttonHeld[0] = s.buttonHeld[1] = false;
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            // The locks may have changed while another window received the key events.
            syncToggles();
        }
        break;
    default:
        break;
    }
}
