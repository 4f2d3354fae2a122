#include "PointerFixture.h"

#include "Core/App/HoScreen.h"
#include "Platform/System/KInput.h"

PointerFixture::PointerFixture(int width, int height) {
    screenLeft = screenTop = 0;
    screenWidth = width;
    screenHeight = height;
    ready_ = window_.createGameWindow(width, height, 32, true, "pointer");
    window_.processEvents();
    KInput::reset();
    KInput::setMouseEnabled(true);
    KInput::setCursorSpeed(1);
}

void PointerFixture::moveTo(float x, float y) {
    inject_.moveToGame(x, y);
    window_.processEvents();
}
