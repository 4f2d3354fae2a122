#include "ReplayDriver.h"

#include "Core/App/HoDriverHooks.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/Names/EWellKnownNames.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/MiniGamesLayer.h"
#include "Platform/Audio/KSoundDevice.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Images/KImage.h"
#include "Platform/System/KInputInjector.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "bots/BotPlayer.h"
#include "bots/MiniGameBots.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kAudioRate = 44100;
// The audio checkpoint hears this much of the mix, in stereo frames (200 ms).
constexpr size_t kAudioWindow = kAudioRate / 5;

// The text of a script value as the checkpoints compare it.
std::string describe(const EValue* value) {
    if (!value)
        return "(no such variable)";
    if (value->kind() == vtNumber)
        return std::to_string(value->number());
    if (value->kind() == vtText && value->text())
        return value->text();
    return value->isNone() ? "(nothing)" : "(not a number or text)";
}

bool sameValue(const EValue* value, const std::string& expected) {
    if (!value)
        return false;
    if (value->kind() == vtText)
        return value->text() && expected == value->text();
    char* end = nullptr;
    double number = std::strtod(expected.c_str(), &end);
    return value->kind() == vtNumber && end && *end == '\0' && std::fabs(value->number() - number) <= 0.001;
}

class Replay {
public:
    Replay(const ReplayScript& script, ReplayResult& result, fs::path callerFolder)
        : script_(script), result_(result), callerFolder_(std::move(callerFolder)) {}

    void run() {
        installMiniGames();
        HoDriverHooks::setConfigOverrides(script_.config);
        // The program installs no message callback, so script messages ("print", script errors)
        // would be silent; a replay listens, which puts them into the log its checkpoints read.
        HoDriverHooks::setMessageCallback([](const char*, void*, HoEngine*) {});
        result_.started = launch();
        if (result_.started) {
            bool running = true;
            while (running) {
                now_ = (result_.frames + 1) * script_.frameMilliseconds;
                if (!advanceAwaits() || now_ > endTime())
                    game_->getWindow()->setQuit(true);
                bool relaunch = injectDue();
                driveBot();
                KRenderer::setWindowDrawsSkipped(!readsPixels());
                running = frame();
                if (!running && !relaunch && skipToRelaunch())
                    running = relaunch = true;
                if (running && relaunch) {
                    close();
                    running = launch();
                    if (!running)
                        result_.failures.push_back("the game did not start again");
                }
            }
        }
        close();
        KRenderer::setWindowDrawsSkipped(false);
        HoDriverHooks::setConfigOverrides({});
        HoDriverHooks::setMessageCallback(nullptr);
        // Every line left was never run, one timed after the end too: a check there passes
        // nothing.
        for (const Pending& waiting : pending_)
            failNotReached(*waiting.action);
        for (size_t i = next_; i < script_.actions.size(); ++i)
            failNotReached(script_.actions[i]);
        for (const std::string& text : script_.forbidden)
            if (result_.log.find(text) != std::string::npos)
                result_.failures.push_back("the log has \"" + text + "\"");
    }

private:
    // A checkpoint, the run's time it is due at and where its segment's log begins.
    struct Pending {
        const ReplayAction* action;
        double due;
        size_t log;
    };

    // A new application on the same folders, with seeded generators and the mix on the
    // loopback device. False when it cannot run.
    bool launch() {
        KRandom::seed(script_.seed);
        KRandom::seedRand(script_.seed);
        KSoundDevice::openLoopback(kAudioRate);
        game_ = std::make_unique<HoGame>();
        game_->makeStatePath();
        bool started = game_->start();
        collectLog();
        if (!started) {
            if (result_.frames == 0)
                result_.failures.push_back("the game did not start");
            return false;
        }
        KWindow& window = *game_->getWindow();
        window.setFixedFrameTime(script_.frameMilliseconds);
        inject_ = std::make_unique<KInputInjector>(window);
        game_->setFrameObserver([this, &window] { checkpoints(window); });
        return true;
    }

    // One frame of the game, then the mix of its time.
    bool frame() {
        // The engine closes the sound system with itself; the next one finds the loopback open.
        if (!game_->engine && !KSoundDevice::isOpen())
            KSoundDevice::openLoopback(kAudioRate);
        // A content change builds on its own thread, as fast as the machine lets it; waiting for
        // it before each frame makes every run see the new set after the same frame.
        if (game_->engine)
            game_->engine->joinContentThread();
        bool running = game_->frame();
        ++result_.frames;
        listen();
        collectLog();
        return running;
    }

    // Closes as the player does: the window's close runs the game's cleanup.
    void close() {
        if (game_ && game_->getWindow()) {
            game_->getWindow()->setQuit(true);
            frame();
        }
        inject_.reset();
        game_.reset();
        if (bot_)
            bot_->restart();
        collectLog();
    }

    void listen() {
        size_t frames = static_cast<size_t>(std::lround(script_.frameMilliseconds * kAudioRate / 1000.0));
        mixBuffer_.resize(frames * 2);
        if (KSoundDevice::isOpen())
            KSoundDevice::render(mixBuffer_.data(), static_cast<int>(frames));
        else
            std::fill(mixBuffer_.begin(), mixBuffer_.end(), 0.0f);
        mix_.insert(mix_.end(), mixBuffer_.begin(), mixBuffer_.end());
        if (mix_.size() > kAudioWindow * 2)
            mix_.erase(mix_.begin(), mix_.end() - static_cast<std::ptrdiff_t>(kAudioWindow * 2));
    }

    double audioLevel() const {
        if (mix_.empty())
            return 0;
        double sum = 0;
        for (float sample : mix_)
            sum += static_cast<double>(sample) * sample;
        return std::sqrt(sum / static_cast<double>(mix_.size()));
    }

    // After the game ended by itself (a quit button): a later relaunch starts it again at its own
    // time. Input meant for the ended game is dropped; its checkpoints wait for the new one.
    // False when the script has no relaunch left.
    bool skipToRelaunch() {
        size_t relaunch = next_;
        while (relaunch < script_.actions.size() && script_.actions[relaunch].kind != ReplayAction::Kind::Relaunch)
            ++relaunch;
        if (relaunch == script_.actions.size())
            return false;
        for (; next_ < relaunch; ++next_)
            if (script_.actions[next_].isCheckpoint())
                pending_.push_back({&script_.actions[next_], offset_ + script_.actions[next_].at, segmentLog_});
        result_.frames = static_cast<int>(script_.actions[relaunch].at / script_.frameMilliseconds);
        ++next_;
        return true;
    }

    // Input due before this frame: every action timed before its end. True when a relaunch is
    // due after the frame; the actions after it wait for the next game.
    bool injectDue() {
        using Kind = ReplayAction::Kind;
        KInputInjector& inject = *inject_;
        for (; next_ < script_.actions.size() && script_.actions[next_].segment == segment_ &&
               offset_ + script_.actions[next_].at < now_;
             ++next_) {
            const ReplayAction& a = script_.actions[next_];
            if (a.isCheckpoint()) {
                pending_.push_back({&a, offset_ + a.at, segmentLog_});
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
            case Kind::Relaunch:
                ++next_;
                return true;
            case Kind::Bot: {
                if (bot_)
                    bot_->releaseHeld(inject);
                bot_.reset();
                std::unique_ptr<MiniGameBot> bot = a.text == "off" ? nullptr : makeMiniGameBot(a.text);
                if (bot)
                    bot_ = std::make_unique<BotPlayer>(std::move(bot));
                else if (a.text != "off")
                    fail(a, "no bot plays \"" + a.text + "\"");
                break;
            }
            default:
                break;
            }
        }
        return false;
    }

    // Whether the coming frame's pixels are read: by a checkpoint due at it or by the engine's
    // capture. Other frames are prepared but not rasterized; their pixels are never seen, since
    // every frame draws the window anew.
    bool readsPixels() const {
        using Kind = ReplayAction::Kind;
        if (game_->engine && game_->engine->capturePending())
            return true;
        for (const Pending& waiting : pending_) {
            const Kind kind = waiting.action->kind;
            if (waiting.due <= now_ && (kind == Kind::Match || kind == Kind::Brightness || kind == Kind::Screenshot))
                return true;
        }
        return false;
    }

    // Checkpoints run on the drawn frame whose time has reached them.
    void checkpoints(KWindow& window) {
        std::vector<Pending> later;
        for (const Pending& waiting : pending_) {
            if (waiting.due > now_)
                later.push_back(waiting);
            else
                check(waiting, window);
        }
        pending_.swap(later);
    }

    void failNotReached(const ReplayAction& action) {
        // Timed after the script's end, in the segment the run ended in.
        const bool pastTheEnd = action.segment == static_cast<int>(script_.awaits.size()) &&
                                action.segment == segment_ && action.at > script_.endTime();
        fail(action, pastTheEnd ? "not reached: the replay ends at " + std::to_string(script_.endTime()) + " ms"
                                : std::string("not reached: the game ended first"));
    }

    // The end in the run's time: after the last segment's actions, or never while an await waits.
    double endTime() const {
        if (segment_ < static_cast<int>(script_.awaits.size()))
            return std::numeric_limits<double>::infinity();
        return offset_ + script_.endTime();
    }

    // Once the actions before an await are done: the frame whose log holds its text after the
    // line that answered the previous await starts the next segment, so a line of an earlier
    // visit or launch never answers it. False when the await's time ran out (a failure).
    bool advanceAwaits() {
        while (segment_ < static_cast<int>(script_.awaits.size()) &&
               (next_ >= script_.actions.size() || script_.actions[next_].segment > segment_)) {
            const ReplayAwait& await = script_.awaits[static_cast<size_t>(segment_)];
            if (awaitStart_ < 0)
                awaitStart_ = now_;
            const size_t found = result_.log.find(await.text, awaitedEnd_);
            if (found != std::string::npos) {
                segmentLog_ = result_.log.rfind('\n', found);
                segmentLog_ = segmentLog_ == std::string::npos ? 0 : segmentLog_ + 1;
                awaitedEnd_ = result_.log.find('\n', found);
                awaitedEnd_ = awaitedEnd_ == std::string::npos ? result_.log.size() : awaitedEnd_ + 1;
                ++segment_;
                offset_ = now_ - script_.frameMilliseconds; // the last frame drawn brought the line
                awaitStart_ = -1;
                continue;
            }
            if (now_ - awaitStart_ > await.limit) {
                result_.failures.push_back("line " + std::to_string(await.line) + ": no log line has \"" +
                                           await.text + "\" within " + std::to_string(await.limit) + " ms");
                return false;
            }
            break;
        }
        return true;
    }

    void driveBot() {
        if (bot_ && game_->engine)
            bot_->step(dynamic_cast<HoContent*>(game_->engine->current()), *inject_);
    }

    // The log's lines from the offset on that hold the text.
    int countLines(const std::string& text, size_t from) const {
        int lines = 0;
        for (size_t at = result_.log.find(text, from); at != std::string::npos;) {
            ++lines;
            const size_t end = result_.log.find('\n', at);
            at = end == std::string::npos ? end : result_.log.find(text, end);
        }
        return lines;
    }

    void check(const Pending& waiting, KWindow& window) {
        using Kind = ReplayAction::Kind;
        const ReplayAction& a = *waiting.action;
        collectLog();
        switch (a.kind) {
        case Kind::Log:
            if (result_.log.find(a.text, waiting.log) == std::string::npos)
                fail(a, std::string(a.segment > 0 ? "no log line since the last await has" : "no log line has") +
                            " \"" + a.text + "\"");
            break;
        case Kind::Count: {
            const int lines = countLines(a.text, waiting.log);
            if (lines != a.value)
                fail(a, std::to_string(lines) +
                            (a.segment > 0 ? " log lines since the last await have" : " log lines have") + " \"" +
                            a.text + "\", not " + std::to_string(a.value));
            break;
        }
        case Kind::Screenshot:
            if (!window.saveScreenshot(callerPath(a.text).string()))
                fail(a, "cannot write " + callerPath(a.text).string());
            break;
        case Kind::Brightness:
            expectRange(a, "brightness", brightness(window, a.area));
            break;
        case Kind::Audio:
            expectRange(a, "audio RMS", audioLevel());
            break;
        case Kind::Var: {
            const EValue* value = variable(a.text);
            if (!sameValue(value, a.expected))
                fail(a, a.text + " is " + describe(value) + ", not " + a.expected);
            break;
        }
        case Kind::Match:
            match(a, window);
            break;
        case Kind::File:
        case Kind::NoFile: {
            // Saves are written on their own thread: the check sees them written, however
            // slow the machine.
            if (auto* content = game_->engine ? dynamic_cast<HoContent*>(game_->engine->current()) : nullptr)
                content->saveGames().writer().waitIdle();
            std::error_code error;
            bool exists = fs::exists(fs::path(game_->getStatePath()) / a.text, error);
            if (exists != (a.kind == Kind::File))
                fail(a, a.text + (exists ? " is in the state folder" : " is not in the state folder"));
            break;
        }
        default:
            break;
        }
    }

    void expectRange(const ReplayAction& a, const char* what, double measured) {
        if (measured < a.x || measured > a.y)
            fail(a, std::string(what) + " " + std::to_string(measured) + " is outside " + std::to_string(a.x) +
                        " to " + std::to_string(a.y));
    }

    // "##name" in the game scene, "scene::#name" in that scene of the running content set;
    // "scene::element.member" a member of one of its elements (what a label shows: its text).
    const EValue* variable(const std::string& name) const {
        HoContent* content = game_->engine ? dynamic_cast<HoContent*>(game_->engine->current()) : nullptr;
        if (!content)
            return nullptr;
        size_t colons = name.find("::");
        HoScene* scene =
            colons == std::string::npos ? content->scenes().gameScene() : content->scenes().findScene(name.substr(0, colons).c_str());
        std::string own = colons == std::string::npos ? name : name.substr(colons + 2);
        size_t dot = own.find('.');
        if (scene && colons != std::string::npos && dot != std::string::npos) {
            ESceneElement* element = scene->findElement(own.substr(0, dot).c_str());
            if (!element)
                return nullptr;
            const char* member = gameNames().intern(own.substr(dot + 1).c_str());
            // A label's "text" is what it shows: a text a script set, else its key's text.
            if (const char* shown = member == EName::text ? element->shownText() : nullptr) {
                shownText_.setText(shown);
                return &shownText_;
            }
            return element->getMember(member);
        }
        HoSceneVariable* found = scene ? scene->findVariable(own.c_str()) : nullptr;
        return found ? found->value : nullptr;
    }

    // Passes when the frame's mean absolute channel difference (red, green, blue) from the
    // reference picture is at most the tolerance.
    void match(const ReplayAction& a, KWindow& window) {
        fs::path path = callerPath(a.text);
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        KImage reference;
        if (bytes.empty() || !decodeImage(bytes.data(), bytes.size(), path.string(), reference)) {
            fail(a, "cannot read the reference " + path.string());
            return;
        }
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (!window.readPixels(rgba, width, height) || width != reference.width || height != reference.height) {
            fail(a, "the frame is " + std::to_string(width) + "x" + std::to_string(height) + ", the reference " +
                        std::to_string(reference.width) + "x" + std::to_string(reference.height));
            return;
        }
        double sum = 0;
        for (size_t i = 0; i < reference.pixels.size(); ++i) {
            uint32_t pixel = reference.pixels[i];
            const uint8_t* frame = &rgba[i * 4];
            sum += std::abs(static_cast<int>((pixel >> 16) & 255) - frame[0]) +
                   std::abs(static_cast<int>((pixel >> 8) & 255) - frame[1]) + std::abs(static_cast<int>(pixel & 255) - frame[2]);
        }
        double difference = sum / (3.0 * static_cast<double>(reference.pixels.size()));
        if (difference > a.x)
            fail(a, "the frame differs from " + a.text + " by " + std::to_string(difference));
    }

    fs::path callerPath(const std::string& name) const {
        return fs::path(name).is_absolute() ? fs::path(name) : callerFolder_ / name;
    }

    // The mean of the area (the whole frame when its width is 0); -1 when the area leaves the frame.
    static double brightness(KWindow& window, const int area[4]) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (!window.readPixels(rgba, width, height) || rgba.empty())
            return -1;
        const int left = area[2] > 0 ? area[0] : 0, top = area[2] > 0 ? area[1] : 0;
        const int right = area[2] > 0 ? left + area[2] : width, bottom = area[2] > 0 ? top + area[3] : height;
        if (right > width || bottom > height)
            return -1;
        double sum = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                sum += (pixel[0] + pixel[1] + pixel[2]) / 3.0;
            }
        return sum / (double(right - left) * double(bottom - top));
    }

    void collectLog() {
        const std::string lines = logTap_.take();
        result_.log += lines;
        // A message line reads "hh:mm:ss: text"; the clock part differs between runs.
        for (size_t start = 0; start < lines.size();) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos)
                end = lines.size();
            const std::string_view line(lines.data() + start, end - start);
            if (line.size() > 10 && line[2] == ':' && line[5] == ':' && line[8] == ':')
                result_.lines.push_back({result_.frames, std::string(line.substr(10))});
            start = end + 1;
        }
    }

    void fail(const ReplayAction& action, const std::string& why) {
        result_.failures.push_back("line " + std::to_string(action.line) + " (at " + std::to_string(action.at) +
                                   " ms): " + why);
    }

    const ReplayScript& script_;
    ReplayResult& result_;
    fs::path callerFolder_;
    // Every line of the run, however many a frame logs (the kit's buffer keeps 8 KB of them).
    KLog::Tap logTap_;
    std::unique_ptr<HoGame> game_;
    std::unique_ptr<KInputInjector> inject_; // null between games
    double now_ = 0;
    size_t next_ = 0;
    std::vector<Pending> pending_;
    int segment_ = 0;       // awaits passed
    double offset_ = 0;     // the run's time at which the segment's times start
    double awaitStart_ = -1; // when the current await began to wait; -1 when none waits
    size_t segmentLog_ = 0;  // the log from the line that answered the last await on
    size_t awaitedEnd_ = 0;  // the log after that line: where the next await looks
    std::unique_ptr<BotPlayer> bot_; // null while no bot plays
    std::vector<float> mix_; // the last 200 ms of the mix, interleaved stereo
    std::vector<float> mixBuffer_;
    mutable EValue shownText_; // what a "var scene::label.text" check read last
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
