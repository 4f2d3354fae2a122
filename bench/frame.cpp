// The demo's busy scenes played from a copy of the game (no splash pictures) started straight in
// the scene, at 16.67 ms a frame. The attic search: the item list, the bar's layer and the pointer
// are drawn every frame, and an object is clicked every 40 frames so a found object is always
// dissolving. Each mini-game of the arcade: its bot (tools/replay/bots) plays it through pointer
// input and wins; the win leaves the game on its scene (its way back to the hub is taken out of
// the copy), so every measured frame is the game's.
// Per frame: the main thread's CPU time from the frame's start to the end of its drawing (the
// buffer swap left out), the heap allocations and the draw calls in that span. Measured from a
// second after the scene is entered (its setup is loading, not playing), 600 frames or up to a
// second after the search is finished or the game won: the median and the 90th percentile in
// milliseconds and the engine's allocations per frame on the main thread; the graphics driver's
// own (a software rasterizer allocates inside draw calls) are reported apart, and so are the
// bot's, which runs before the frame starts.
// A run that does not measure play is an error: the scene never entered, the search not finished
// or the game not won inside the measured frames, or another scene shown in them. A smoke run
// (BenchSmoke.h) draws nothing into the window and stops once the search is finished or the game
// won.
// Goals: median at most 1 ms, no engine allocation per frame.
#include "Core/App/HoDriverHooks.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Game/Content/HoContent.h"
#include "Platform/Files/KResource.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KInputInjector.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Platform/System/KWindow.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/TestEnvironment.h"

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "BenchSmoke.h"
#include "BotPlayer.h"
#include "MiniGameBots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Measured: at least kFrames, and on to a second after the search is finished or the game won,
// at most kMostFrames (the ball chain's and the bubbles' bots take longer than the others).
constexpr int kFrames = 600;
constexpr int kMostFrames = 1200;
constexpr int kFirstSecond = 60;
// The scene is entered within this many frames of the start, or the run is reported as failed.
constexpr int kMaxStartFrames = 1200;
constexpr int kClickEvery = 40;

// Where the attic's objects lie, in game units.
constexpr float kObjects[][2] = {{250, 120}, {700, 110}, {120, 290}, {300, 290}, {480, 290}, {660, 290},
                                 {850, 290}, {150, 500}, {340, 500}, {560, 500}, {760, 500}, {920, 500}};

// Objects the search reported found, or games won: proof that the frames played the scene.
int gFound = 0;
int gWon = 0;
// The frame in which the scene was entered (-1 before): its setup is loading, not playing.
int gFrame = 0;
int gEnteredFrame = -1;
int gHubFrame = -1; // the arcade's hub, under a close-up of it

void countFound(const char* text, void*, HoEngine*) {
    if (text && std::strncmp(text, "demo: found", 11) == 0)
        ++gFound;
    if (text && std::strcmp(text, "bench: won") == 0)
        ++gWon;
    if (text && std::strcmp(text, "bench: entered") == 0 && gEnteredFrame < 0)
        gEnteredFrame = gFrame;
    if (text && std::strcmp(text, "demo: arcade hub 1") == 0 && gHubFrame < 0)
        gHubFrame = gFrame;
}

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's content list with `set` as the set that starts: the set that started before is
// listed as "title", and `set` is no longer listed under its own name.
std::string contentList(const std::string& list, const std::string& set) {
    std::istringstream lines(list);
    std::ostringstream out;
    out << "main=" << set << "\n";
    for (std::string line; std::getline(lines, line);) {
        if (line == set + "=" + set)
            continue;
        if (line.rfind("main=", 0) == 0)
            line = "title=" + line.substr(5);
        out << line << "\n";
    }
    return out.str();
}

// The demo game copied without its splash pictures, with `set` as its first set, whose start goes
// to `scene`; the scene's script (entered or, for a close-up, opened) says when it is entered,
// and a mini-game's win, instead of going back to the hub after a moment, leaves the game on its
// scene. A rewrite that finds nothing to rewrite is the benchmark's error: the game changed.
struct DemoCopy {
    testsupport::TempDir folder;
    std::string problem;

    DemoCopy(const std::string& set, const std::string& scene, const std::string& script, bool miniGame) {
        const fs::path source = testsupport::sourceDir();
        fs::copy_file(source / "game.xml", folder.path() / "game.xml");
        fs::copy(source / "data", folder.path() / "data", fs::copy_options::recursive);
        fs::remove_all(folder.path() / "data/splash");
        // The other sets stay listed (the title's as "title"), so that the look over the game's
        // scripts at the start sees every script that sets a variable, as in the game.
        std::ofstream(folder.path() / "data/content.cfg") << contentList(readText(source / "data/content.cfg"), set);
        std::ofstream(folder.path() / "data" / set / "common/start/start.script") << "on entered {\n goto " << scene << "\n}\n";
        const fs::path scriptPath = folder.path() / script;
        std::string text = readText(scriptPath);
        if (text.empty()) {
            problem = script + " is missing";
            return;
        }
        const std::regex entered(R"((^|\n)on (entered|enter|opened) \{\n)");
        if (std::regex_search(text, entered))
            text =
                std::regex_replace(text, entered, "$& print bench: entered\n", std::regex_constants::format_first_only);
        else
            text += "on entered {\n print bench: entered\n}\n";
        const std::regex backToHub(R"(signal back_to_hub [0-9.]+)");
        if (miniGame && !std::regex_search(text, backToHub))
            problem = script + " no longer goes back to the hub a moment after the win (signal back_to_hub <seconds>)";
        text = std::regex_replace(text, backToHub, "print bench: won");
        std::ofstream(scriptPath, std::ios::binary) << text;
    }
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

HoContent* contentOf(HoGame& game) {
    return game.engine ? dynamic_cast<HoContent*>(game.engine->current()) : nullptr;
}

HoScene* activeSceneOf(HoGame& game) {
    HoContent* content = contentOf(game);
    return content ? content->scenes().activeScene() : nullptr;
}

// What one run plays: drive gives each frame's input before the frame's clock starts (frame: the
// frame's number; first: the first measured frame's, which is kMaxStartFrames until the scene is
// entered); done says that the frames played what they should (the search finished, the game won);
// stop lets go of what drive holds when the run ends (a button held into the next run's game
// would click there).
struct FramePlay {
    std::function<void(HoGame& game, KInputInjector& input, int frame, int first)> drive;
    std::function<bool()> done;
    const char* notDone; // the error when the measured frames end without it
    std::function<void(KInputInjector& input)> stop = [](KInputInjector&) {};
};

void playFrames(benchmark::State& state, DemoCopy& copy, const FramePlay& play) {
    if (!copy.problem.empty()) {
        state.SkipWithError(copy.problem.c_str());
        return;
    }
    testsupport::CurrentFolder inside(copy.folder.path());
    KResource::setBaseFolder(copy.folder.path().string());
    HoDriverHooks::setMessageCallback(countFound);
    for (auto _ : state) {
        gFound = 0;
        gWon = 0;
        KRandom::seed(1);
        KRandom::seedRand(1);
        auto game = std::make_unique<HoGame>();
        game->makeStatePath();
        if (!game->start()) {
            state.SkipWithError("the game did not start");
            return;
        }
        KWindow& window = *game->getWindow();
        window.setFixedFrameTime(1000.0 / 60.0);
        KInputInjector input(window);
        // A smoke run times nothing: the rasterizer's fill of each frame would be most of its cost.
        KRenderer::setWindowDrawsSkipped(benchsmoke::on());
        // Room for every frame up front: the observer's own growth would count as the engine's.
        std::vector<double> times;
        std::vector<long> allocations;
        std::vector<long> driverAllocations;
        const size_t mostFrames = kMaxStartFrames + kMostFrames + 1;
        times.reserve(mostFrames);
        allocations.reserve(mostFrames);
        driverAllocations.reserve(mostFrames);
        double started = 0;
        long allocatedBefore = 0;
        long driverBefore = 0;
        int first = kMaxStartFrames;
        uint64_t drawCalls = 0;
        uint64_t drawCallsBefore = 0;
        game->setFrameObserver([&] {
            if (gFrame >= first)
                drawCalls += KRenderer::getDrawCallCount() - drawCallsBefore;
            benchalloc::traceAllocations(false);
            times.push_back(threadMilliseconds() - started);
            allocations.push_back(gAllocations.load() - allocatedBefore);
            driverAllocations.push_back(gDriverAllocations.load() - driverBefore);
        });
        gEnteredFrame = -1;
        // Measured: from a second after the scene was entered, all on one scene.
        int doneFrame = -1;
        HoScene* measuredScene = nullptr;
        bool sceneChanged = false;
        for (int frame = 0; frame < first + kMostFrames; ++frame) {
            gFrame = frame;
            if (gEnteredFrame >= 0)
                first = std::min(first, gEnteredFrame + kFirstSecond);
            play.drive(*game, input, frame, first);
            started = threadMilliseconds();
            allocatedBefore = gAllocations.load();
            driverBefore = gDriverAllocations.load();
            drawCallsBefore = KRenderer::getDrawCallCount();
            benchalloc::pauseCounting(frame < first);
            benchalloc::traceAllocations(frame >= first);
            if (!game->frame())
                break;
            if (frame >= first) {
                HoScene* scene = activeSceneOf(*game);
                if (frame == first)
                    measuredScene = scene;
                sceneChanged = sceneChanged || scene != measuredScene;
            }
            if (doneFrame < 0 && frame >= first && play.done())
                doneFrame = frame - first;
            if (doneFrame >= 0 &&
                (benchsmoke::on() || frame - first + 1 >= std::max(kFrames, doneFrame + kFirstSecond)))
                break;
        }
        benchalloc::traceAllocations(false);
        benchalloc::pauseCounting(true);
        KRenderer::setWindowDrawsSkipped(false);
        play.stop(input);
        window.setQuit(true);
        game->frame();
        game.reset();
        KLog::clear();
        if (gEnteredFrame < 0 || times.size() <= size_t(first)) {
            state.SkipWithError("the game ended early or never entered the scene");
            return;
        }
        if (doneFrame < 0) {
            state.SkipWithError(play.notDone);
            return;
        }
        if (sceneChanged) {
            state.SkipWithError("another scene showed in the measured frames");
            return;
        }
        std::vector<double> measured(times.begin() + first, times.end());
        long allocated = 0;
        long driverAllocated = 0;
        int allocatingFrames = 0;
        for (size_t i = size_t(first); i < allocations.size(); ++i) {
            allocated += allocations[i];
            driverAllocated += driverAllocations[i];
            allocatingFrames += allocations[i] > 0 ? 1 : 0;
        }
        state.counters["median_ms"] = percentile(measured, 0.5);
        state.counters["p90_ms"] = percentile(measured, 0.9);
        state.counters["allocs_per_frame"] = double(allocated) / double(measured.size());
        state.counters["driver_allocs_per_frame"] = double(driverAllocated) / double(measured.size());
        // Allocations made by events (a match's effects, a burst's particles) come in few frames.
        state.counters["allocating_frames"] = double(allocatingFrames);
        state.counters["frames"] = double(measured.size());
        state.counters["draw_calls_per_frame"] = double(drawCalls) / double(measured.size());
        // The measured frame in which the search was finished or the game won.
        state.counters["done_at"] = double(doneFrame);
    }
}

void BM_AtticFrames(benchmark::State& state) {
    testsupport::IsolatedHome home;
    DemoCopy copy("chapter1", "hall_ho_attic", "data/chapter1/scenes/hall/ho_attic/ho_attic.script", false);
    FramePlay play;
    play.drive = [](HoGame&, KInputInjector& input, int frame, int first) {
        const int object = (frame - first) / kClickEvery;
        const int phase = (frame - first) % kClickEvery;
        if (frame < first || object >= int(std::size(kObjects)))
            return;
        if (phase == 0)
            input.moveToGame(kObjects[object][0], kObjects[object][1]);
        else if (phase == 2)
            input.press(0);
        else if (phase == 4)
            input.release(0);
    };
    play.done = [] { return gFound == int(std::size(kObjects)); };
    play.notDone = "the search did not find every object in the measured frames";
    playFrames(state, copy, play);
    state.counters["found"] = double(gFound);
}

// One mini-game of the arcade, played by its bot from the first measured frame. A close-up of the
// hub (closeUp) is opened by a click on its door, the hub's element of the same name, a second
// after the hub shows.
void BM_MiniGameFrames(benchmark::State& state, const char* scene, const char* bot, bool closeUp = false) {
    testsupport::IsolatedHome home;
    const std::string folder = std::string("data/arcade/scenes/") + (closeUp ? "arcade/" : "") + scene + "/" + scene + ".script";
    DemoCopy copy("arcade", closeUp ? "arcade" : scene, folder, true);
    BotPlayer player(makeMiniGameBot(bot));
    gHubFrame = -1;
    FramePlay play;
    play.drive = [&player, scene](HoGame& game, KInputInjector& input, int frame, int first) {
        if (gEnteredFrame < 0 && gHubFrame >= 0 && frame >= gHubFrame + kFirstSecond && frame < gHubFrame + kFirstSecond + 3) {
            const int phase = frame - gHubFrame - kFirstSecond;
            HoScene* hub = activeSceneOf(game);
            ESceneElement* door = hub ? hub->findElement(scene) : nullptr;
            if (phase == 0 && door)
                input.moveToGame(EValue::readNumber(&door->x), EValue::readNumber(&door->y));
            else if (phase == 1)
                input.press(0);
            else
                input.release(0);
        }
        // The bot starts with the measured frames, so that they hold its play.
        if (frame >= first)
            player.step(contentOf(game), input);
    };
    play.done = [] { return gWon > 0; };
    play.stop = [&player](KInputInjector& input) { player.releaseHeld(input); };
    play.notDone = "the bot did not win in the measured frames";
    playFrames(state, copy, play);
    state.counters["won"] = double(gWon);
}

} // namespace

BENCHMARK(BM_AtticFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, match3_pond, "match3_pond", "match3")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, gems, "gems", "gems")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, zuma, "zuma", "ballchain")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, bubbleshooter, "bubbleshooter", "bubbles")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, tiles, "tiles", "tiles")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, zz_untangle, "zz_untangle", "untangle", true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    prepareHeadlessGame();
    benchalloc::countFramesOfThisThread();
    benchalloc::pauseCounting(true); // until the measured frames
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
