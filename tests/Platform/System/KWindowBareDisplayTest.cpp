// The window on a real X display with no window manager (the situation of ./play under
// xvfb-run): nobody resizes the window for a mode change, whatever SDL assumes.
#include "Platform/System/KWindow.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// An Xvfb of its own for this program on a free display number, ready once its socket is
// there; absent when the machine has none.
class BareDisplay {
public:
    BareDisplay() {
        for (int n = 200 + int(getpid() % 400), tries = 0; tries < 10 && display_.empty(); ++n, ++tries) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") || std::filesystem::exists(socket))
                continue;
            const std::string name = ":" + std::to_string(n);
            pid_ = fork();
            if (pid_ == 0) {
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid_ < 0)
                return;
            for (int wait = 0; wait < 200; ++wait) {
                if (std::filesystem::exists(socket)) {
                    display_ = name;
                    break;
                }
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) { // gone: taken meanwhile, or no Xvfb
                    pid_ = -1;
                    break;
                }
                usleep(50000);
            }
            if (display_.empty() && pid_ > 0) {
                kill(pid_, SIGTERM);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
            }
        }
    }
    ~BareDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

bool greenAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return rgba[at] < 20 && rgba[at + 1] > 230 && rgba[at + 2] < 20;
}

TEST(KWindowBareDisplay, EveryModeChangeShowsTheWholePicture) {
    // Kept to the end of the program: SDL stays connected to it until then.
    static BareDisplay display;
    if (display.name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    testsupport::ScopedEnv where("DISPLAY", display.name());

    KWindow window;
    window.setWindowedSize(320, 240);
    window.setFixedAspectRatio(true);
    ASSERT_TRUE(window.createGameWindow(160, 120, 32, false, "bare"));
    window.processEvents();
    // Windowed, then full screen again: each time the whole picture, to the far corner.
    const std::pair<bool, KRect> modes[] = {{false, {0, 0, 320, 240}}, {true, {0, 0, 640, 480}}};
    for (const auto& [fullscreen, view] : modes) {
        SCOPED_TRACE(fullscreen ? "full screen" : "windowed");
        ASSERT_TRUE(window.setFullscreen(fullscreen));
        for (int frame = 0; frame < 5; ++frame) {
            window.processEvents();
            window.setClearColor(0, 1, 0, 1);
            window.setWorldView(0, 0, 0, 1, true);
            window.flipBackBuffer();
        }
        EXPECT_EQ(window.isFullscreen(), fullscreen);
        EXPECT_EQ(window.getViewport(), view);
        window.setWorldView(0, 0, 0, 1, true);
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(window.readPixels(rgba, width, height));
        ASSERT_EQ(width, view.width);
        ASSERT_EQ(height, view.height);
        EXPECT_TRUE(greenAt(rgba, width, 2, 2));
        EXPECT_TRUE(greenAt(rgba, width, width - 3, height - 3)) << "the far corner is drawn too";
    }
}

} // namespace
