// The window on a real X display with no window manager (the situation of ./play under
// xvfb-run): nobody resizes the window for a mode change, whatever SDL assumes.
#include "Platform/System/KWindow.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// SDL's video starts once for the process, with the driver of that moment, and stays (KWindow):
// after any window of the other tests of the program it is the offscreen one. So the test runs
// again in a process of its own, and the program's run only reads how that one went.
constexpr const char* kOwnProcessMark = "HO_BARE_DISPLAY_PROCESS";

void runInAProcessOfItsOwn() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=" + test->test_suite_name() + "." + test->name() + " 2>&1";
    testsupport::ScopedEnv mark(kOwnProcessMark, "1");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = pclose(pipe);
    if (output.find("[  SKIPPED ]") != std::string::npos)
        GTEST_SKIP() << "no Xvfb on this machine";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

TEST(KWindowBareDisplay, EveryModeChangeShowsTheWholePicture) {
    if (!std::getenv(kOwnProcessMark)) {
        runInAProcessOfItsOwn();
        return;
    }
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
