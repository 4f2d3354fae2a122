/*
 * Drives a KWindow through its public calls and checks what comes back: the pixels of the frame,
 * the KInput state, the events given to the callback and the window's flags. A fixture test first
 * calls open, then queues input through the injector. That input takes effect when processEvents
 * or flipBackBuffer runs, so the checks come after one of these. KInput is reached through static
 * calls and outlives a single window, which is why open resets it. The viewport rule is static too
 * and is tested with no window at all.
 */
#include "Platform/System/KWindow.h"
#include "Platform/System/KInput.h"
#include "Platform/System/KInputInjector.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace {

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.r << "," << p.g << "," << p.b << ")";
}

// Rows lie one after another from the top, four bytes a pixel, and alpha is dropped. With width
// 64, pixel (63, 47) starts at (47 * 64 + 63) * 4 = 12284, the last four bytes of a 64 x 48
// buffer. Nothing checks bounds, so x must stay below width and y below the height.
Pixel pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return Pixel{rgba[at], rgba[at + 1], rgba[at + 2]};
}

class KWindowTest : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE can only be used in a function without a result. Size and
    // aspect rule are set before the window is created.
    void open(int gameWidth, int gameHeight, int windowWidth, int windowHeight, bool fixedAspect) {
        window.setWindowedSize(windowWidth, windowHeight);
        window.setFixedAspectRatio(fixedAspect);
        ASSERT_TRUE(window.createGameWindow(gameWidth, gameHeight, 32, true, "test"));
        // Times are in milliseconds. A fixed step keeps the tests independent of how fast the
        // machine is.
        window.setFixedFrameTime(10);
        // Handles whatever creation left in the queue before a test installs its own handler and
        // counts events.
        window.processEvents();
        KInput::reset();
        KInput::setMouseEnabled(true);
        KInput::setCursorSpeed(1);
    }

    KWindow window;
    // Declared after the window because it is built from it; members are constructed in this order
    // and destroyed in reverse.
    KInputInjector inject{window};
};

TEST_F(KWindowTest, ClearColourReadsBackExactly) {
    open(64, 48, 64, 48, false);
    // Whole multiples of 1/255 read back without rounding, and three different channels would
    // reveal a swapped order.
    window.setClearColor(51 / 255.0f, 102 / 255.0f, 201 / 255.0f, 1);
    window.setWorldView(0, 0, 0, 1, true);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(window.readPixels(rgba, width, height));
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    // The four corners and the centre show that the clear reaches the whole frame.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {32, 24}})
        EXPECT_EQ(pixelAt(rgba, width, x, y), (Pixel{51, 102, 201})) << x << "," << y;
    EXPECT_GE(window.getMaxTextureSize(), 1024);
}

TEST_F(KWindowTest, ScreenshotIsAPngOfTheFrame) {
    testsupport::TempDir dir;
    open(32, 16, 32, 16, false);
    window.setClearColor(1, 0, 128 / 255.0f, 1);
    window.setWorldView(0, 0, 0, 1, true);
    std::string path = (dir.path() / "shot.png").string();
    ASSERT_TRUE(window.saveScreenshot(path));

    png_image image{};
    // libpng's simplified reader wants the version set before the file is opened.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // The format must be chosen before PNG_IMAGE_SIZE, which derives the byte count from it: 32 *
    // 16 * 4 = 2048.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.height, 16u);
    EXPECT_EQ(pixelAt(rgba, 32, 5, 9), (Pixel{255, 0, 128}));
    // No temporary file may stay beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// The game area is scaled to the tighter side and centred. At 1000 x 600 the height limits the
// scale to 1, so 800 columns are used and (1000 - 800) / 2 = 100 are left on each side. At 1001
// the spare 201 halves to 100, leaving 101 on the right. An empty drawable must give an empty
// rectangle.
TEST(KWindowViewport, LetterboxRule) {
    struct Case {
        int drawableWidth, drawableHeight, gameWidth, gameHeight;
        bool fixed;
        KRect expected;
    };
    const Case cases[] = {
        {1000, 600, 800, 600, true, {100, 0, 800, 600}},  // bars left and right
        {800, 800, 800, 600, true, {0, 100, 800, 600}},   // bars top and bottom
        {1600, 1200, 800, 600, true, {0, 0, 1600, 1200}}, // same aspect: no bars
        {1001, 600, 800, 600, true, {100, 0, 800, 600}},  // odd pixel goes to the right bar
        {1000, 600, 800, 600, false, {0, 0, 1000, 600}},  // stretched without the fixed aspect
        {0, 0, 800, 600, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KWindow::computeViewport(c.drawableWidth, c.drawableHeight, c.gameWidth, c.gameHeight, c.fixed),
                  c.expected)
            << c.drawableWidth << "x" << c.drawableHeight << " fixed " << c.fixed;
}

TEST_F(KWindowTest, LetterboxedWindowDrawsBarsAndMapsClicksToGameUnits) {
    open(800, 600, 1000, 600, true);
    EXPECT_EQ(window.getViewport(), (KRect{100, 0, 800, 600}));
    window.setClearColor(0, 1, 0, 1);
    window.setWorldView(0, 0, 0, 1, true);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(window.readPixels(rgba, width, height));
    EXPECT_EQ(pixelAt(rgba, width, 50, 300), (Pixel{0, 0, 0}));
    EXPECT_EQ(pixelAt(rgba, width, 99, 300), (Pixel{0, 0, 0}));
    // The area spans columns 100 to 899, so the samples sit on both sides of each edge.
    EXPECT_EQ(pixelAt(rgba, width, 100, 300), (Pixel{0, 255, 0}));
    EXPECT_EQ(pixelAt(rgba, width, 899, 0), (Pixel{0, 255, 0}));
    EXPECT_EQ(pixelAt(rgba, width, 900, 599), (Pixel{0, 0, 0}));

    std::vector<KEvent> presses;
    window.setEventHandler([&presses](const KEvent& e) {
        // Moves and releases are left out, so the size check below counts presses alone.
        if (e.type == KEventType::MouseDown)
            presses.push_back(e);
        return true;
    });
    // Window x 600 less the 100 pixel bar is 500 game units, at a scale of 1.
    inject.moveTo(600, 450);
    inject.press(0);
    inject.release(0);
    // Press and release arrive within one frame. The click must still be seen as down for that
    // frame, though the button is no longer held.
    window.flipBackBuffer();
    EXPECT_FLOAT_EQ(KInput::getMouseX(), 500);
    EXPECT_FLOAT_EQ(KInput::getMouseY(), 450);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].button, 0);
    EXPECT_FLOAT_EQ(presses[0].x, 500);
    EXPECT_FLOAT_EQ(presses[0].y, 450);
    EXPECT_TRUE(KInput::isLeftDown());
    EXPECT_FALSE(KInput::isButtonHeld(0));

    // A bar pixel lies outside the game area; the game-to-window mapping is the inverse.
    inject.moveTo(50, 10);
    window.processEvents();
    // 50 - 100 = -50: positions over a bar are not clamped to the game area.
    EXPECT_FLOAT_EQ(KInput::getMouseX(), -50);
    inject.moveToGame(0, 599);
    window.processEvents();
    EXPECT_FLOAT_EQ(KInput::getMouseX(), 0);
    EXPECT_FLOAT_EQ(KInput::getMouseY(), 599);
}

// Without the fixed aspect each axis has its own scale: 800 / 400 = 2 turns 100 into 200, and 600
// / 200 = 3 turns 150 into 450.
TEST_F(KWindowTest, StretchedWindowScalesThePointer) {
    open(800, 600, 400, 200, false);
    inject.moveTo(100, 150);
    window.processEvents();
    EXPECT_FLOAT_EQ(KInput::getMouseX(), 200);
    EXPECT_FLOAT_EQ(KInput::getMouseY(), 450);
}

TEST_F(KWindowTest, FrameTimerIsFixedOrMeasured) {
    open(64, 48, 64, 48, false);
    EXPECT_DOUBLE_EQ(window.getFrameTime(), 10);
    // Zero switches from the fixed step to measured time. After a reset there is no measured frame
    // yet, so a sixtieth of a second is reported.
    window.setFixedFrameTime(0);
    window.resetFrameTimer();
    EXPECT_DOUBLE_EQ(window.getFrameTime(), 1000.0 / 60);
    window.setMaxFrameRate(60);
    window.flipBackBuffer();
    window.flipBackBuffer();
    // The cap holds the frame to at least a sixtieth of a second.
    EXPECT_GE(window.getFrameTime(), 1000.0 / 60 - 0.5);
}

TEST_F(KWindowTest, WindowEventsReachTheCallbackAndTheFlags) {
    open(64, 48, 64, 48, false);
    EXPECT_TRUE(window.isForeground());
    std::vector<KEvent> events;
    window.setEventHandler([&events](const KEvent& e) {
        events.push_back(e);
        return true;
    });
    inject.focus(false);
    inject.keyDown(kKeyBackspace);
    // Three UTF-8 bytes but two characters, which must arrive as two Character events.
    inject.text("\xC3\xA9!");
    window.processEvents();
    EXPECT_FALSE(window.isForeground());
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, KEventType::Deactivated);
    EXPECT_EQ(events[1].type, KEventType::KeyDown);
    EXPECT_EQ(events[1].key, kKeyBackspace);
    EXPECT_EQ(events[2].type, KEventType::Character);
    EXPECT_EQ(events[2].character, U'é');
    EXPECT_EQ(events[3].character, U'!');

    events.clear();
    inject.focus(true);
    inject.minimize(true);
    window.processEvents();
    EXPECT_TRUE(window.isForeground());
    EXPECT_TRUE(window.isMinimized());
    // Minimizing changes the flag without an event, so Activated is the only one recorded.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, KEventType::Activated);

    EXPECT_FALSE(window.isQuit());
    inject.quit();
    window.processEvents();
    EXPECT_TRUE(window.isQuit());
}

// The text has 14 euro signs and 26 letters, 14 * 3 + 26 = 68 bytes. Mixing lengths makes a cut at
// a fixed byte offset likely to fall inside a character, which would spoil the comparison.
TEST_F(KWindowTest, LongTextIsSplitBetweenWholeCharacters) {
    open(64, 48, 64, 48, false);
    std::u32string typed;
    window.setEventHandler([&typed](const KEvent& e) {
        if (e.type == KEventType::Character)
            typed += e.character;
        return true;
    });
    std::string text;
    std::u32string expected;
    for (int i = 0; i < 40; ++i) {
        text += i % 3 ? "a" : "\xE2\x82\xAC"; // euro sign: three bytes
        expected += i % 3 ? U'a' : U'\u20AC';
    }
    inject.text(text);
    window.processEvents();
    EXPECT_EQ(typed, expected);
}

TEST_F(KWindowTest, FullScreenSwitchAndBack) {
    // The window is exactly twice the game size, so the windowed viewport at the end has no bars.
    open(160, 120, 320, 240, true);
    ASSERT_FALSE(window.isFullscreen());
    ASSERT_TRUE(window.setFullscreen(true));
    window.processEvents();
    EXPECT_TRUE(window.isFullscreen());
    int desktopWidth = 0, desktopHeight = 0, width = 0, height = 0;
    window.getDesktopSize(desktopWidth, desktopHeight);
    window.getDrawableSize(width, height);
    EXPECT_EQ(width, desktopWidth);
    EXPECT_EQ(height, desktopHeight);
    EXPECT_EQ(window.getViewport(), KWindow::computeViewport(width, height, 160, 120, true));

    ASSERT_TRUE(window.setFullscreen(false));
    // Events are handled after each switch, before the sizes are read.
    window.processEvents();
    EXPECT_FALSE(window.isFullscreen());
    window.getDrawableSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(window.getViewport(), (KRect{0, 0, 320, 240}));
}

TEST(KSystemHeadless, MessageBoxBecomesALogLine) {
    KWindow window; // starts the offscreen video
    ASSERT_TRUE(KSystem::isHeadless());
    KSystem::showMessageBox("Loading error.", "No content to load");
    // Title and text are joined by a colon and a space.
    EXPECT_NE(KLog::contents().find("Loading error.: No content to load"), std::string::npos);
}

TEST_F(KWindowTest, FitTestAgainstTheDesktop) {
    open(64, 48, 64, 48, false);
    int width = 0, height = 0;
    window.getDesktopSize(width, height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    EXPECT_TRUE(window.fitsOnScreen(width / 2, height / 2));
    EXPECT_FALSE(window.fitsOnScreen(width + 1, height / 2));
    // A height equal to the desktop's is already refused, while the width is tried one pixel over.
    EXPECT_FALSE(window.fitsOnScreen(width / 2, height));
}

} // namespace
