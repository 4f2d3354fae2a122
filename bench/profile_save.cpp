// Saving and loading the demo chapter's profile game in both forms: the main thread's part
// (timed), the milliseconds until the XML files are on disk and the bytes written, beside
// stdio writing the same binary bytes and zlib deflating the same XML text. Goal: the main
// thread's part of a save under 5 ms in either form. The XML save runs a fixed count: each waits
// (untimed) for its files.
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Saves/HoSaveJob.h"
#include "Game/Content/HoContent.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/TestEnvironment.h"

#include "BenchGame.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The demo game copied into a home of its own, its chapter set built and standing in its start
// scene with profile 1 current. One per run of the program.
struct Chapter {
    // Members are destroyed in reverse order, so the game goes first, then the current-folder
    // guard, and last the temporary folder and home it was running in.
    testsupport::IsolatedHome home;
    testsupport::TempDir folder;
    // A pointer because it can only be made in the constructor body, once the folder has been
    // filled.
    std::unique_ptr<testsupport::CurrentFolder> inside;
    std::unique_ptr<HoGame> application;
    // Not owned: it comes from the engine's next() and is never deleted here.
    HoContent* set = nullptr;
    std::string state;
    // Held wherever lastXmlText is touched: by the beforeWrite hook that appends to it and by the
    // deflate benchmark that clears and copies it.
    std::mutex textLock;
    std::string lastXmlText; // the printed documents of the last XML save

    // The order matters: the files are copied and the base folder set before openData, and the
    // engine is made before the chapter set is asked of it.
    Chapter() {
        const fs::path source = testsupport::sourceDir();
        fs::copy_file(source / "game.xml", folder.path() / "game.xml");
        // Without the recursive option fs::copy would take only the files directly in data and
        // leave out its subfolders.
        fs::copy(source / "data", folder.path() / "data", fs::copy_options::recursive);
        inside = std::make_unique<testsupport::CurrentFolder>(folder.path());
        KResource::setBaseFolder(folder.path().string());
        HoEngine::setRestartScene("");
        state = KSystem::makeStateFolder("Company", "ProfileBench");
        application = std::make_unique<HoGame>();
        application->openData();
        application->createEngine();
        // Called directly on this thread, so the build has finished when next() is read on the
        // following line.
        application->engine->contentThreadMain("chapter1");
        set = static_cast<HoContent*>(application->engine->next());
        if (!set) {
            std::fprintf(stderr, "profile_save: the chapter set was not built\n");
            std::exit(1);
        }
        set->transition().gotoScene(nullptr, nullptr);
        // Ticks until no transition is running and a scene is active. The limit of 2000 ticks
        // keeps a transition that never ends from hanging the program.
        for (int i = 0; i < 2000 && (set->transitionState != kTransitionNone || !set->scenes().activeScene()); ++i)
            set->tick();
        static const char* const kName = "Bench";
        // The cast is needed because profileName gives a pointer to const. savePath derives its
        // path from this same name, so it has to be set before any save.
        const_cast<EValue*>(set->profiles().profileName(1))->setText(kName);
        set->scriptState().profileIndexCell->setNumber(1);
        // Appends, since one save can hand over several documents. The text keeps growing over all
        // XML saves until BM_ZlibDeflate clears it.
        set->saveGames().writer().beforeWrite = [this](const HoSaveJob& job) {
            std::lock_guard guard(textLock);
            lastXmlText += job.text;
        };
    }

    // The choice stays in force for later benchmarks, which all share one chapter, so each of them
    // calls this before it saves or loads.
    void useXml(bool xml) {
        set->setXmlSaves(xml);
        if (xml)
            set->saveGames().writer().start();
    }
    std::string savePath() const { return set->saveGamePath(set->profiles().profileName(1)); }
    void waitForWriter() const {
        // Both conditions are needed: a job already taken off the queue may still be in the middle
        // of being written.
        while (set->saveGames().writer().queuedCount() > 0 || set->saveGames().writer().saving())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
};

// Made by the first benchmark that needs it and gone before the program ends.
std::unique_ptr<Chapter> gChapter;

// Building is put off to the first call, so it happens after main has prepared the headless game,
// and its cost falls outside the timed loops.
Chapter& chapter() {
    if (!gChapter)
        gChapter = std::make_unique<Chapter>();
    return *gChapter;
}

// Takes either a single file or a folder, whose files are summed through all levels. A path that
// does not exist gives 0, because the error code leaves the iterator at its end.
uint64_t bytesUnder(const std::string& path) {
    std::error_code error;
    if (fs::is_regular_file(path, error))
        return fs::file_size(path, error);
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(path, error))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

void BM_SaveBinary(benchmark::State& state) {
    Chapter& game = chapter();
    game.useXml(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(game.set->saveGames().saveProfile(true));
    state.counters["bytes"] = static_cast<double>(bytesUnder(game.savePath()));
}

void BM_SaveXml(benchmark::State& state) {
    Chapter& game = chapter();
    game.useXml(true);
    double untilOnDisk = 0;
    for (auto _ : state) {
        // A clock of its own, since the benchmark's timer is paused during the wait. It covers the
        // save call and the wait together, including up to one polling sleep or so of
        // waitForWriter.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(game.set->saveGames().saveProfile(true));
        state.PauseTiming();
        game.waitForWriter();
        untilOnDisk += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    // kAvgIterations divides the sum by the iteration count: 20 saves adding up to 60 ms are
    // reported as 3.
    state.counters["ms_on_disk"] = benchmark::Counter(untilOnDisk, benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = static_cast<double>(bytesUnder(game.savePath()));
}

void BM_LoadBinary(benchmark::State& state) {
    Chapter& game = chapter();
    game.useXml(false);
    // One untimed save first, so that the file being loaded exists and is in binary form.
    game.set->saveGames().saveProfile(true);
    const std::string path = game.savePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(game.set->loadProfileFile(path));
}

void BM_LoadXml(benchmark::State& state) {
    Chapter& game = chapter();
    game.useXml(true);
    game.set->saveGames().saveProfile(true);
    // Without the wait the first load could meet files that are still being written.
    game.waitForWriter();
    const std::string path = game.savePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(game.set->loadProfileFile(path));
}

// The bytes of the binary save written with stdio.
void BM_StdioWrite(benchmark::State& state) {
    Chapter& game = chapter();
    game.useXml(false);
    game.set->saveGames().saveProfile(true);
    // Read back from the real save, so both benchmarks write the same number of bytes.
    const std::string bytes = testsupport::readFile(game.savePath());
    const std::string path = game.state + "/stdio.bin";
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Closing belongs to the timed part, as it hands stdio's buffered bytes to the system.
        // Nothing forces them on to the disk.
        std::fclose(file);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The documents of the XML save deflated with zlib.
void BM_ZlibDeflate(benchmark::State& state) {
    Chapter& game = chapter();
    game.useXml(true);
    {
        // Drops the text of earlier saves, so that the documents of exactly one save are deflated.
        std::lock_guard guard(game.textLock);
        game.lastXmlText.clear();
    }
    game.set->saveGames().saveProfile(true);
    game.waitForWriter();
    std::string text;
    {
        std::lock_guard guard(game.textLock);
        text = game.lastXmlText;
    }
    // compressBound gives the largest size the output can reach, so one buffer made outside the
    // loop serves every pass.
    std::string packed(compressBound(text.size()), '\0');
    for (auto _ : state) {
        // Set afresh on each pass because compress2 reads it as the room available and overwrites
        // it with the packed length.
        uLongf size = packed.size();
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  text.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(size);
    }
    state.counters["text_bytes"] = static_cast<double>(text.size());
}

} // namespace

BENCHMARK(BM_SaveBinary)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWrite)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
// The library picks its own count from the timed part alone: a save timed at 1 ms would run about
// 500 times to fill the default half second, each with its wait. Here it is 20 saves in each of 5
// repetitions.
BENCHMARK(BM_SaveXml)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXml)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    KLog::setEcho(false);
    prepareHeadlessGame();
    benchmark::Initialize(&argc, argv);
    // Collects the results during the run, so the ratios can be printed only afterwards, by the
    // names the benchmarks were registered under.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("binary save / stdio write", "BM_SaveBinary", "BM_StdioWrite");
    reporter.printRatio("XML save (main thread) / zlib deflate", "BM_SaveXml", "BM_ZlibDeflate");
    // Left to static destruction, the game would be torn down after main, when other globals it
    // uses might already be gone.
    gChapter.reset();
    return 0;
}
