#pragma once

#include <cstdint>

union SDL_Event;
class KWindow;

// Keys the engine polls, by their index in its key table.
enum KKey : int {
    kKeyLeft = 0,
    kKeyUp = 1,
    kKeyDown = 2,
    kKeyRight = 3,
    kKeySpace = 4,
    kKeyLeftShift = 5,
    kKeyRightShift = 6,
    kKeyEnter = 7,
    kKeyRightCtrl = 8,
    kKeyLeftCtrl = 9,
    kKeyF1 = 10, // F1 to F12: 10 to 21
    kKeyBackspace = 22,
    kKeyTab = 23,
    kKeyEscape = 24,
    kKeyA = 25,    // A to Z: 25 to 50
    kKey0 = 51,    // digits 0 to 9: 51 to 60
    kKeyPad0 = 61, // keypad 0 to 9 (Num Lock on): 61 to 70
    kKeyPadMultiply = 71,
    kKeyPadPlus = 72,
    kKeyPadMinus = 73,
    kKeyPadDecimal = 74,
    kKeyPadDivide = 75,
    kKeyClear = 76,
    kKeyAlt = 77,
    kKeyLeftWindows = 78,
    kKeyRightWindows = 79,
    kKeyNumLock = 80,
    kKeyScrollLock = 81,
    kKeySemicolon = 82,
    kKeyEquals = 83,
    kKeyComma = 84,
    kKeyMinus = 85,
    kKeyPeriod = 86,
    kKeySlash = 87,
    kKeyBackquote = 88,
    kKeyLeftBracket = 89,
    kKeyBackslash = 90,
    kKeyRightBracket = 91,
    kKeyApostrophe = 92,
    kKeyEnd = 93,
    kKeyHome = 94,
    kKeyDelete = 95,
    kKeyInsert = 96,
    kKeyPrintScreen = 97,
    kKeyPageUp = 98,
    kKeyPageDown = 99,
    kKeyCount = 100,
};

// Keyboard and mouse state, fed by the window's events (real or injected alike).
// A press latches until clearLatches, so a press and release inside one frame is still seen.
class KInput {
public:
    // Held now or pressed since the last clearLatches. Num Lock and Scroll Lock give their toggle state.
    static bool isKeyDown(int key);
    static bool isNumLockOn();
    static bool isScrollLockOn();

    // Pointer in game units (through the window's letterbox); may lie outside the game area.
    static float getMouseX();
    static float getMouseY();
    // The system pointer in window pixels (before the letterbox and the cursor speed), as its
    // last event gave it; 0, 0 before any.
    static void getWindowPointer(int& x, int& y);

    // The engine's view of the two buttons: latched, or physically held, or (primary only)
    // Enter while the mouse is disabled.
    static bool isLeftDown();
    static bool isRightDown();
    // Physical state of the primary (0) and secondary (1) buttons.
    static bool isButtonHeld(int button);
    static bool isButtonLatched(int button);
    static void clearLatches();

    // Wheel movement since the last call, 120 a notch, positive away from the player.
    static int16_t takeWheelDelta();

    // With the mouse disabled its buttons are ignored and Enter is the primary button.
    static void setMouseEnabled(bool enabled);
    static bool isMouseEnabled();
    // Factor on pointer movement (1: the pointer follows the system pointer exactly).
    static void setCursorSpeed(float speed);
    static float getCursorSpeed();

    // Forgets every held key, button, latch and the wheel; toggles follow the system.
    static void reset();

    // Key table index of an SDL scancode under the current Num Lock state (-1 when not in the table).
    static int keyForScancode(int scancode);
    // The key's name ("Escape", "A", "F1", "Pad5", "PageDown"...) and back (-1 for an unknown name).
    static const char* keyName(int key);
    static int keyFromName(const char* name);

    // An SDL scancode that produces a key of the table (for injected input).
    static int scancodeForKey(int key);

    // The window's event processing feeds every event here before its own handling.
    static void handleEvent(const SDL_Event& event, const KWindow& window);
};
