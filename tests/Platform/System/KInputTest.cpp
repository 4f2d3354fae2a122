/*
 * Injects key, button, wheel, pointer and focus events into a game window and checks what KInput
 * reports. Events count only once window.processEvents() has run, so the usual order is inject,
 * process, ask. Two states show through the answers: what is physically held, and latches that
 * keep a short press visible until clearLatches() ends the frame. KInput's state is static and
 * outlives a test, so the fixture resets it before each one.
 */
#include "Platform/System/KInput.h"
#include "Platform/System/KInputInjector.h"
#include "Platform/System/KWindow.h"

#include <gtest/gtest.h>

namespace {

class KInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.createGameWindow(320, 240, 32, true, "input"));
        // Handles the events that creating the window caused before the reset, so that none of
        // them reaches the test.
        window.processEvents();
        KInput::reset();
        // Set anew for each test, because some tests switch the mouse off or change the speed.
        KInput::setMouseEnabled(true);
        KInput::setCursorSpeed(1);
    }

    // What the engine does once a frame: a key that is down and was not down before is one press.
    int pollPresses(int key) {
        bool down = KInput::isKeyDown(key);
        int pressed = down && !wasDown_ ? 1 : 0;
        wasDown_ = down;
        return pressed;
    }

    KWindow window;
    // Built from window, so it must stay declared after it: members are initialised in declaration
    // order.
    KInputInjector inject{window};
    // The answer of the last poll. There is one flag for whatever key is asked, so a test should
    // poll a single key: down, down, up, down gives 1, 0, 0, 1.
    bool wasDown_ = false;
};

TEST_F(KInputTest, PressAndReleaseInOneFrameIsOnePress) {
    inject.keyDown(kKeyA + 7);
    inject.keyUp(kKeyA + 7);
    // Both events are handled in one go, so the key is already up when it is polled and only the
    // latch still reports it.
    window.processEvents();
    int presses = pollPresses(kKeyA + 7);
    KInput::clearLatches();
    for (int frame = 0; frame < 3; ++frame) {
        window.processEvents();
        presses += pollPresses(kKeyA + 7);
        KInput::clearLatches();
    }
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(KInput::isKeyDown(kKeyA + 7));
}

TEST_F(KInputTest, HeldKeyStaysDownUntilReleased) {
    inject.keyDown(kKeyEscape);
    window.processEvents();
    // With the latch gone, only the held state answers; the release further down therefore shows
    // at once.
    KInput::clearLatches();
    EXPECT_TRUE(KInput::isKeyDown(kKeyEscape));
    EXPECT_FALSE(KInput::isKeyDown(kKeySpace));
    inject.keyUp(kKeyEscape);
    window.processEvents();
    EXPECT_FALSE(KInput::isKeyDown(kKeyEscape)) << "its press was consumed while it was held";
}

TEST_F(KInputTest, KeyTableCoversEveryKeyOnce) {
    EXPECT_STREQ(KInput::keyName(kKeyEscape), "Escape");
    EXPECT_STREQ(KInput::keyName(kKeyA + 25), "Z");
    EXPECT_STREQ(KInput::keyName(kKeyPad0 + 9), "Pad9");
    EXPECT_STREQ(KInput::keyName(kKeyPageDown), "PageDown");
    EXPECT_EQ(KInput::keyFromName("enter"), kKeyEnter);
    EXPECT_EQ(KInput::keyFromName("NoSuchKey"), -1);
    EXPECT_EQ(KInput::keyName(kKeyCount), nullptr);
    for (int key = 0; key < kKeyCount; ++key) {
        // The round trip also proves the names unique: two keys sharing a name could not both come
        // back.
        EXPECT_EQ(KInput::keyFromName(KInput::keyName(key)), key) << key;
        if (key == kKeyNumLock || key == kKeyScrollLock)
            continue;
        int scancode = KInput::scancodeForKey(key);
        ASSERT_NE(scancode, 0) << key;
        // Keypad keys depend on Num Lock; everything else maps back to itself.
        if ((key >= kKeyPad0 && key <= kKeyPad0 + 9) || key == kKeyPadDecimal) {
            // With Num Lock off these scancodes mean other keys, so they cannot map back.
            if (!KInput::isNumLockOn())
                continue;
        }
        EXPECT_EQ(KInput::keyForScancode(scancode), key) << key;
    }
}

TEST_F(KInputTest, NumLockDecidesWhatTheKeypadMeans) {
    // The lock may be on or off when the test starts, so the first checks compare with this value.
    bool initially = KInput::isNumLockOn();
    inject.keyDown(kKeyNumLock);
    inject.keyUp(kKeyNumLock);
    window.processEvents();
    KInput::clearLatches();
    EXPECT_NE(KInput::isNumLockOn(), initially);
    // For a lock key isKeyDown() reports the toggle, not the finger: the key is up and its latch
    // cleared here.
    EXPECT_EQ(KInput::isKeyDown(kKeyNumLock), !initially);
    if (initially) { // make it on for the keypad check below
        inject.keyDown(kKeyNumLock);
        window.processEvents();
        KInput::clearLatches();
    }
    ASSERT_TRUE(KInput::isNumLockOn());

    const int keypad5 = KInput::scancodeForKey(kKeyPad0 + 5);
    const int keypad4 = KInput::scancodeForKey(kKeyPad0 + 4);
    EXPECT_EQ(KInput::keyForScancode(keypad5), kKeyPad0 + 5);
    EXPECT_EQ(KInput::keyForScancode(keypad4), kKeyPad0 + 4);
    inject.keyDown(kKeyPad0 + 4);
    window.processEvents();
    EXPECT_TRUE(KInput::isKeyDown(kKeyPad0 + 4));
    EXPECT_FALSE(KInput::isKeyDown(kKeyLeft));

    // Keypad 4 is still held and its latch not cleared, so flipping the lock must turn the same
    // physical key from Pad4 into Left without a new press.
    inject.keyDown(kKeyNumLock); // off: keypad 4 is Left, keypad 5 is Clear
    window.processEvents();
    EXPECT_FALSE(KInput::isNumLockOn());
    EXPECT_TRUE(KInput::isKeyDown(kKeyLeft));
    EXPECT_FALSE(KInput::isKeyDown(kKeyPad0 + 4));
    EXPECT_EQ(KInput::keyForScancode(keypad5), kKeyClear);
}

TEST_F(KInputTest, ScrollLockIsAToggle) {
    bool initially = KInput::isScrollLockOn();
    // An odd number of presses leaves the toggle flipped. All three are handled in one
    // processEvents() call, so none may be merged with another.
    for (int i = 0; i < 3; ++i) {
        inject.keyDown(kKeyScrollLock);
        inject.keyUp(kKeyScrollLock);
    }
    window.processEvents();
    EXPECT_NE(KInput::isKeyDown(kKeyScrollLock), initially);
}

TEST_F(KInputTest, ButtonsLatchAndTrackThePhysicalState) {
    inject.press(1);
    window.processEvents();
    EXPECT_TRUE(KInput::isRightDown());
    EXPECT_TRUE(KInput::isButtonHeld(1));
    EXPECT_FALSE(KInput::isLeftDown());
    KInput::clearLatches();
    EXPECT_TRUE(KInput::isRightDown()) << "still held";
    inject.release(1);
    window.processEvents();
    EXPECT_FALSE(KInput::isRightDown());

    // After a click within one frame the button is no longer held but still latched; isLeftDown()
    // is true for either, and clearing the latch leaves neither.
    inject.press(0);
    inject.release(0);
    window.processEvents();
    EXPECT_TRUE(KInput::isButtonLatched(0));
    EXPECT_FALSE(KInput::isButtonHeld(0));
    EXPECT_TRUE(KInput::isLeftDown());
    KInput::clearLatches();
    EXPECT_FALSE(KInput::isLeftDown());
}

TEST_F(KInputTest, WithTheMouseDisabledEnterIsThePrimaryButton) {
    KInput::setMouseEnabled(false);
    inject.press(0);
    window.processEvents();
    EXPECT_FALSE(KInput::isLeftDown());
    inject.keyDown(kKeyEnter);
    window.processEvents();
    EXPECT_TRUE(KInput::isLeftDown());
    KInput::setMouseEnabled(true);
    // Button 0 was pressed while the mouse was off and never released, so the check below also
    // shows that such a press does not count as held later.
    KInput::clearLatches();
    EXPECT_FALSE(KInput::isLeftDown()) << "Enter is only a button while the mouse is off";
}

TEST_F(KInputTest, WheelCollectsUntilTaken) {
    inject.wheel(2);
    inject.wheel(-1);
    inject.wheel(2);
    window.processEvents();
    // Three notches net, 2 - 1 + 2, at 120 units each. Taking the delta also empties it.
    EXPECT_EQ(KInput::takeWheelDelta(), 3 * 120);
    EXPECT_EQ(KInput::takeWheelDelta(), 0);
    for (int i = 0; i < 400; ++i)
        inject.wheel(-1);
    window.processEvents();
    // 400 notches make -48000, below the 16-bit minimum; simply cutting it to 16 bits would turn
    // it into a positive 17536.
    EXPECT_EQ(KInput::takeWheelDelta(), -32768) << "clamped to 16 bits";
}

TEST_F(KInputTest, CursorSpeedScalesMovementInsideTheGameArea) {
    inject.moveTo(100, 100);
    window.processEvents();
    // Changed only after the pointer has reached 100, 100 at speed 1, so just the later moves are
    // doubled: +10, -5 becomes +20, -10.
    KInput::setCursorSpeed(2);
    inject.moveTo(110, 95);
    window.processEvents();
    EXPECT_FLOAT_EQ(KInput::getMouseX(), 120);
    EXPECT_FLOAT_EQ(KInput::getMouseY(), 90);
    // Doubled, this move of +190, -95 would lead to 500, -100; each axis is clamped to the 320x240
    // area.
    inject.moveTo(300, 0);
    window.processEvents();
    EXPECT_FLOAT_EQ(KInput::getMouseX(), 320);
    EXPECT_FLOAT_EQ(KInput::getMouseY(), 0);
}

TEST_F(KInputTest, WindowPointerIsTheSystemPointerWhateverTheCursorSpeed) {
    int x = -1, y = -1;
    KInput::setCursorSpeed(2);
    inject.moveTo(100, 100);
    inject.moveTo(110, 95);
    window.processEvents();
    KInput::getWindowPointer(x, y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 95);
    EXPECT_NE(KInput::getMouseX(), 110.0f) << "the game pointer travels at the cursor speed";
    KInput::setCursorSpeed(1);
    // A click without a move must leave the window pointer where it was, also after the speed
    // changed.
    inject.press(0);
    inject.release(0);
    window.processEvents();
    KInput::getWindowPointer(x, y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 95);
}

TEST_F(KInputTest, FocusLossReleasesHeldKeys) {
    inject.keyDown(kKeyAlt);
    window.processEvents();
    KInput::clearLatches();
    ASSERT_TRUE(KInput::isKeyDown(kKeyAlt));
    // No key up is injected: a key let go while another window has the focus sends none here, and
    // Alt would otherwise stay down.
    inject.focus(false);
    window.processEvents();
    EXPECT_FALSE(KInput::isKeyDown(kKeyAlt));
}

} // namespace
