#pragma once

#include "Platform/System/KInputInjector.h"
#include "Platform/System/KWindow.h"

class HoContent;

// A game screen (320 x 240 unless told) with a window of its own through which tests move the
// pointer the content set reads (KInput). Creating one sets the screen globals and resets the input.
class PointerFixture {
public:
    explicit PointerFixture(int width = 320, int height = 240);
    bool ready() const { return ready_; }
    // Moves the pointer to the game position at once.
    void moveTo(float x, float y);
    // As a player clicks: the pointer moves to the game position and rests two ticks of the
    // set, one tick takes the left button's press, then ticksAfter more pass.
    void clickIn(HoContent& content, float x, float y, int ticksAfter);
    KInputInjector& injector() { return inject_; }
    KWindow& window() { return window_; }

private:
    KWindow window_;
    KInputInjector inject_{window_};
    bool ready_ = false;
};
