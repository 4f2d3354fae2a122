#include "PointerFixture.h"

#include "Core/App/HoScreen.h"
#include "Platform/System/KInput.h"

PointerFixture::PointerFixture() {
    screenLeft = screenTop = 0;
    screenWidth = 320;
    screenHeight = 240;
    ready_ = window_.createGameWindow(320, 240, 32, true, "pointer");
    window_.processEvents();
    KInput::reset();
    KInput::setMouseEnabled(true);
    KInput::setCursorSpeed(1);
}

void PointerFixture::moveTo(float x, float y) {
    inject_.moveToGame(x, y);
    window_.processEvents();
}
