#pragma once

#include "Platform/System/KInputInjector.h"
#include "Platform/System/KWindow.h"

// A game screen (320 x 240 unless told) with a window of its own through which tests move the
// pointer the content set reads (KInput). Creating one sets the screen globals and resets the input.
class PointerFixture {
public:
    explicit PointerFixture(int width = 320, int height = 240);
    bool ready() const { return ready_; }
    // Moves the pointer to the game position at once.
    void moveTo(float x, float y);
    KInputInjector& injector() { return inject_; }
    KWindow& window() { return window_; }

private:
    KWindow window_;
    KInputInjector inject_{window_};
    bool ready_ = false;
};
