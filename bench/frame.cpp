// The demo's busy scenes played for 600 frames of 16.67 ms each from a copy of the game (no
// splash pictures) started straight in the scene. The attic search: the item list, the bar's
// layer and the pointer are drawn every frame, and an object is clicked every 40 frames so a found
// object is always dissolving. Each mini-game of the arcade: its bot (tools/replay/bots) plays it
// through pointer input; a win leaves the game on its scene, so all 600 frames are the game's.
// Per frame: the main thread's CPU time from the frame's start to the end of its drawing (the
// buffer swap left out) and the heap allocations in that span. Measured from a second after the
// scene is entered (its setup is loading, not playing): the median and the 90th percentile in
// milliseconds and the engine's allocations per frame on the main thread; the graphics driver's
// own (a software rasterizer allocates inside draw calls) are reported apart, and so are the
// bot's, which runs before the frame starts.
// Goals: median under 2 ms, no engine allocation per frame.
#include "Core/App/HoDriverHooks.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Game/Content/HoContent.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KInputInjector.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Platform/System/KWindow.h"
#include "support/TestEnvironment.h"

#include "BenchAllocations.h"
#include "BenchGame.h"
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
#include <sstream>
#include <string>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 600;
constexpr int kFirstSecond = 60;
// The attic is entered within this many frames of the start, or the run is reported as failed.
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

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The demo game copied without its splash pictures, with `set` as its first set, whose start goes
// to `scene`; the scene's script (entered or, for a close-up, opened) says when it is entered,
// and a mini-game's win, instead of going back to the hub, leaves the game on its scene.
struct DemoCopy {
    testsupport::TempDir folder;

    DemoCopy(const std::string& set, const std::string& scene, const std::string& script) {
        const fs::path source = testsupport::sourceDir();
        fs::copy_file(source / "game.xml", folder.path() / "game.xml");
        fs::copy(source / "data", folder.path() / "data", fs::copy_options::recursive);
        fs::remove_all(folder.path() / "data/splash");
        std::ofstream(folder.path() / "data/content.cfg") << "main=" << set << "\ncommon=shared\n";
        std::ofstream(folder.path() / "data" / set / "common/start/start.script") << "on entered {\n goto " << scene << "\n}\n";
        const fs::path scriptPath = folder.path() / script;
        std::string text = readText(scriptPath);
        const char* entered = nullptr;
        for (const char* block : {"on entered {\n", "on enter {\n", "on opened {\n"})
            if (!entered && text.find(block) != std::string::npos)
                entered = block;
        if (entered)
            replaceAll(text, entered, std::string(entered) + " print bench: entered\n");
        else
            text += "on entered {\n print bench: entered\n}\n";
        replaceAll(text, "signal back_to_hub 1.5", "print bench: won");
        std::ofstream(scriptPath, std::ios::binary) << text;
    }
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Plays the copy for kFrames measured frames; drive gives each frame's input before the frame's
// clock starts (frame: the frame's number; first: the first measured frame's, which is
// kMaxStartFrames until the scene is entered).
using FrameDriver = std::function<void(HoGame& game, KInputInjector& input, int frame, int first)>;

void playFrames(benchmark::State& state, DemoCopy& copy, const FrameDriver& drive) {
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
        // Room for every frame up front: the observer's own growth would count as the engine's.
        std::vector<double> times;
        std::vector<long> allocations;
        std::vector<long> driverAllocations;
        const size_t mostFrames = kMaxStartFrames + kFrames + 1;
        times.reserve(mostFrames);
        allocations.reserve(mostFrames);
        driverAllocations.reserve(mostFrames);
        double started = 0;
        long allocatedBefore = 0;
        long driverBefore = 0;
        game->setFrameObserver([&] {
            benchalloc::traceAllocations(false);
            times.push_back(threadMilliseconds() - started);
            allocations.push_back(gAllocations.load() - allocatedBefore);
            driverAllocations.push_back(gDriverAllocations.load() - driverBefore);
        });
        gEnteredFrame = -1;
        // Measured: kFrames frames from a second after the scene was entered.
        int first = kMaxStartFrames;
        for (int frame = 0; frame < first + kFrames; ++frame) {
            gFrame = frame;
            if (gEnteredFrame >= 0)
                first = std::min(first, gEnteredFrame + kFirstSecond);
            drive(*game, input, frame, first);
            started = threadMilliseconds();
            allocatedBefore = gAllocations.load();
            driverBefore = gDriverAllocations.load();
            benchalloc::traceAllocations(frame >= first);
            if (!game->frame())
                break;
        }
        benchalloc::traceAllocations(false);
        window.setQuit(true);
        game->frame();
        game.reset();
        KLog::clear();
        if (gEnteredFrame < 0 || times.size() <= size_t(first)) {
            state.SkipWithError("the game ended early or never entered the scene");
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
    }
}

void BM_AtticFrames(benchmark::State& state) {
    testsupport::IsolatedHome home;
    DemoCopy copy("chapter1", "hall_ho_attic", "data/chapter1/scenes/hall/ho_attic/ho_attic.script");
    playFrames(state, copy, [](HoGame&, KInputInjector& input, int frame, int first) {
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
    });
    state.counters["found"] = double(gFound);
}

// One mini-game of the arcade, played by its bot from the first measured frame. A close-up
// of the hub is opened by a click on its door (the hub's place given) a second after the hub shows.
struct HubDoor {
    float x = -1, y = -1;
};

void BM_MiniGameFrames(benchmark::State& state, const char* scene, const char* bot, HubDoor door = {}) {
    testsupport::IsolatedHome home;
    const bool closeUp = door.x >= 0;
    const std::string folder = std::string("data/arcade/scenes/") + (closeUp ? "arcade/" : "") + scene + "/" + scene + ".script";
    DemoCopy copy("arcade", closeUp ? "arcade" : scene, folder);
    BotPlayer player(makeMiniGameBot(bot));
    gHubFrame = -1;
    playFrames(state, copy, [&player, door](HoGame& game, KInputInjector& input, int frame, int first) {
        if (gEnteredFrame < 0 && gHubFrame >= 0 && frame >= gHubFrame + kFirstSecond && frame < gHubFrame + kFirstSecond + 3) {
            const int phase = frame - gHubFrame - kFirstSecond;
            if (phase == 0)
                input.moveToGame(door.x, door.y);
            else if (phase == 1)
                input.press(0);
            else
                input.release(0);
        }
        // The bot starts with the measured frames, so that they hold its play.
        if (frame >= first && game.engine)
            player.step(dynamic_cast<HoContent*>(game.engine->current()), input);
    });
    state.counters["won"] = double(gWon);
}

} // namespace

BENCHMARK(BM_AtticFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, match3_pond, "match3_pond", "match3")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, gems, "gems", "gems")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, zuma, "zuma", "ballchain")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, bubbleshooter, "bubbleshooter", "bubbles")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, tiles, "tiles", "tiles")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniGameFrames, zz_untangle, "zz_untangle", "untangle", HubDoor{668, 540})->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    prepareHeadlessGame();
    benchalloc::countFramesOfThisThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
