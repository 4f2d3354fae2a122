#pragma once

#include "Platform/System/KInput.h"

#include <cstdint>

// The engine's view of the keyboard and the two mouse buttons: polled once a frame, consumed
// per 10 ms tick. A key or button that became held since the previous tick is "pressed" for
// exactly one tick, so a click shorter than a frame still counts once.
struct HoInputState {
    static constexpr int kButtonCount = 2; // 0 left, 1 right

    bool keyHeld[kKeyCount] = {};
    bool keyLatched[kKeyCount] = {}; // held at the end of the previous tick
    bool keyPressed[kKeyCount] = {};
    bool buttonHeld[kButtonCount] = {};
    bool buttonLatched[kButtonCount] = {};
    bool buttonPressed[kButtonCount] = {};
    int16_t wheelDelta = 0;
    // The window came back from the background. Not spent by a tick: the running content set
    // answers it once its input no longer waits, whichever set runs by then.
    bool windowReturned = false;

    // Reads the keys, buttons and wheel the window collected since the last poll.
    void poll();
    // End of a tick: held becomes latched, pressed edges and the wheel are spent, and the
    // window's button latches are cleared.
    void endTick();
    // Forgets everything held, latched or pressed.
    void clear();
};
