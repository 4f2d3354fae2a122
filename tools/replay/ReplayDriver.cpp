#include "ReplayDriver.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Game/GameLayer.h"
#include "Platform/System/KInputInjector.h"
#include "Platform/System/KLog.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Replay {
public:
    Replay(const ReplayScript& script, ReplayResult& result, fs::path callerFolder)
        : script_(script), result_(result), callerFolder_(std::move(callerFolder)) {}

    void run() {
        KLog::clear();
        installGameLayer();
        auto game = std::make_unique<HoGame>();
        game->makeStatePath();
        result_.started = game->start();
        collectLog();
        if (!result_.started) {
            result_.failures.push_back("the game did not start");
            return;
        }
        KWindow& window = *game->getWindow();
        window.setFixedFrameTime(script_.frameMilliseconds);
        KInputInjector inject(window);
        game->setFrameObserver([this, &window] { checkpoints(window); });

        const double end = script_.endTime();
        bool running = true;
        while (running) {
            now_ = (result_.frames + 1) * script_.frameMilliseconds;
            if (now_ > end)
                window.setQuit(true);
            injectDue(inject);
            hearScripts(*game);
            running = game->frame();
            ++result_.frames;
            collectLog();
        }
        game.reset();
        collectLog();
        for (const ReplayAction* action : pending_)
            fail(*action, "not reached: the game ended first");
        for (size_t i = next_; i < script_.actions.size(); ++i)
            if (script_.actions[i].at <= end)
                fail(script_.actions[i], "not reached: the game ended first");
        for (const std::string& text : script_.forbidden)
            if (result_.log.find(text) != std::string::npos)
                result_.failures.push_back("the log has \"" + text + "\"");
    }

private:
    // The program installs no message callback, so script messages ("print", script errors)
    // would be silent; a replay listens, which puts them into the log its checkpoints read.
    static void hearScripts(HoGame& game) {
        if (game.engine && !game.engine->messageCallback)
            game.engine->messageCallback = [](const char*, void*, HoEngine*) {};
    }


    // Input due before this frame: every action timed before its end.
    void injectDue(KInputInjector& inject) {
        using Kind = ReplayAction::Kind;
        for (; next_ < script_.actions.size() && script_.actions[next_].at < now_; ++next_) {
            const ReplayAction& a = script_.actions[next_];
            if (a.isCheckpoint()) {
                pending_.push_back(&a);
                continue;
            }
            switch (a.kind) {
            case Kind::Move:
                inject.moveToGame(a.x, a.y);
                break;
            case Kind::Press:
                inject.press(a.value);
                break;
            case Kind::Release:
                inject.release(a.value);
                break;
            case Kind::Click:
                inject.press(a.value);
                inject.release(a.value);
                break;
            case Kind::Wheel:
                inject.wheel(a.value);
                break;
            case Kind::KeyDown:
                inject.keyDown(a.value);
                break;
            case Kind::KeyUp:
                inject.keyUp(a.value);
                break;
            case Kind::Key:
                inject.keyDown(a.value);
                inject.keyUp(a.value);
                break;
            case Kind::Text:
                inject.text(a.text);
                break;
            case Kind::Focus:
                inject.focus(a.value != 0);
                break;
            case Kind::Quit:
                inject.quit();
                break;
            default:
                break;
            }
        }
    }

    // Checkpoints run on the drawn frame whose time has reached them.
    void checkpoints(KWindow& window) {
        using Kind = ReplayAction::Kind;
        std::vector<const ReplayAction*> later;
        for (const ReplayAction* a : pending_) {
            if (a->at > now_) {
                later.push_back(a);
                continue;
            }
            collectLog();
            if (a->kind == Kind::Log) {
                if (result_.log.find(a->text) == std::string::npos)
                    fail(*a, "no log line has \"" + a->text + "\"");
            } else if (a->kind == Kind::Screenshot) {
                fs::path path = fs::path(a->text).is_absolute() ? fs::path(a->text) : callerFolder_ / a->text;
                if (!window.saveScreenshot(path.string()))
                    fail(*a, "cannot write " + path.string());
            } else if (a->kind == Kind::Brightness) {
                double mean = brightness(window);
                if (mean < a->x || mean > a->y)
                    fail(*a, "brightness " + std::to_string(mean) + " is outside " + std::to_string(a->x) + " to " +
                                 std::to_string(a->y));
            }
        }
        pending_.swap(later);
    }

    static double brightness(KWindow& window) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (!window.readPixels(rgba, width, height) || rgba.empty())
            return -1;
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
        return sum / (static_cast<double>(rgba.size()) / 4);
    }

    void collectLog() {
        result_.log += KLog::contents();
        KLog::clear();
    }

    void fail(const ReplayAction& action, const std::string& why) {
        result_.failures.push_back("line " + std::to_string(action.line) + " (at " + std::to_string(action.at) +
                                   " ms): " + why);
    }

    const ReplayScript& script_;
    ReplayResult& result_;
    fs::path callerFolder_;
    double now_ = 0;
    size_t next_ = 0;
    std::vector<const ReplayAction*> pending_;
};

} // namespace

ReplayResult runReplay(const ReplayScript& script, const std::string& dataFolder) {
    ReplayResult result;
    std::error_code error;
    fs::path caller = fs::current_path(error);
    fs::current_path(dataFolder, error);
    if (error) {
        result.failures.push_back("no data folder " + dataFolder);
        return result;
    }
    Replay(script, result, caller).run();
    fs::current_path(caller, error);
    return result;
}
