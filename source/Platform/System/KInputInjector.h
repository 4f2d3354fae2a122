#pragma once

#include <string>

class KWindow;

// Test and replay input: pushes the same events the system would send into the window's
// event queue, so they take the real path at the next event processing (a flip does it).
class KInputInjector {
public:
    explicit KInputInjector(KWindow& window) : window_(window) {}

    // Pointer positions in window pixels, or in game units through the letterbox.
    void moveTo(float windowX, float windowY);
    void moveToGame(float gameX, float gameY);
    // Buttons: 0 primary, 1 secondary, 2 middle; at the current pointer position.
    void press(int button);
    void release(int button);
    // Positive notches turn the wheel away from the player.
    void wheel(int notches);
    // Keys by their index in the key table.
    void keyDown(int key);
    void keyUp(int key);
    // UTF-8 text typed.
    void text(const std::string& utf8);
    void focus(bool gained);
    void minimize(bool minimized);
    void quit();

private:
    void pushButton(int button, bool down);
    void pushKey(int key, bool down);
    void pushWindowEvent(int windowEvent);

    KWindow& window_;
    float x_ = 0;
    float y_ = 0;
};
