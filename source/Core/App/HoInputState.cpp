/*
 * Turns held keys and mouse buttons into presses that last one tick. poll reads KInput and marks
 * what is held but not yet latched; endTick then latches what is held and spends the presses.
 */
#include "Core/App/HoInputState.h"

#include <algorithm>
#include <iterator>

namespace {

// Latching at once stops a second poll in the same tick from counting a new press, while pressed
// stays set until endTick.
void latchEdge(bool held, bool& latched, bool& pressed) {
    if (held && !latched) {
        latched = true;
        pressed = true;
    }
}

} // namespace

void HoInputState::poll() {
    for (int key = 0; key < kKeyCount; ++key) {
        keyHeld[key] = KInput::isKeyDown(key);
        latchEdge(keyHeld[key], keyLatched[key], keyPressed[key]);
    }
    buttonHeld[0] = KInput::isLeftDown();
    buttonHeld[1] = KInput::isRightDown();
    wheelDelta = KInput::takeWheelDelta();
    for (int button = 0; button < kButtonCount; ++button)
        latchEdge(buttonHeld[button], buttonLatched[button], buttonPressed[button]);
}

void HoInputState::endTick() {
    std::copy(std::begin(keyHeld), std::end(keyHeld), std::begin(keyLatched));
    std::fill(std::begin(keyPressed), std::end(keyPressed), false);
    std::copy(std::begin(buttonHeld), std::end(buttonHeld), std::begin(buttonLatched));
    std::fill(std::begin(buttonPressed), std::end(buttonPressed), false);
    wheelDelta = 0;
    KInput::clearLatches();
}

void HoInputState::clear() {
    *this = HoInputState{};
}
