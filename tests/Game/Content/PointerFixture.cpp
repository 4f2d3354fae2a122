/*
 * Gives tests a real window and a pointer to move in it, while button presses are written straight
 * into the engine's input state, which the set's next tick reads.
 */
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KInput.h"

PointerFixture::PointerFixture(int width, int height) {
    screenLeft = screenTop = 0;
    screenWidth = width;
    screenHeight = height;
    ready_ = window_.createGameWindow(width, height, 32, true, "pointer");
    // Handles the events of the window's creation before the reset, so they leave nothing behind
    // in the input.
    window_.processEvents();
    KInput::reset();
    KInput::setMouseEnabled(true);
    KInput::setCursorSpeed(1);
}

void PointerFixture::moveTo(float x, float y) {
    inject_.moveToGame(x, y);
    window_.processEvents();
}

void PointerFixture::clickIn(HoContent& content, float x, float y, int ticksAfter) {
    moveTo(x, y);
    content.tick();
    content.tick();
    HoInputState& input = content.engine()->input;
    input.buttonPressed[0] = input.buttonHeld[0] = true;
    content.tick();
    input.buttonHeld[0] = false;
    for (int i = 0; i < ticksAfter; ++i)
        content.tick();
}
