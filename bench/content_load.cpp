// The demo's chapter set built cold, a new engine per run, from the data folders and from a ZIP
// made by tools/pack, beside an anchor: plain reads of every file under the set's folders plus a
// libpng decode of each PNG among them. Goal: each form at most 2x the anchor. A fixed count of
// builds per repetition: making each engine (not timed) costs far more than the build.
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include "BenchGame.h"
#include "BenchRatio.h"
#include "BenchSmoke.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders the chapter set reads: its own, the common one and the game-wide files.
const char* const kSetFolders[] = {"data/chapter1", "data/shared", "data/texts", "data/scripts"};

struct GameCopy {
    testsupport::TempDir folder;

    explicit GameCopy(bool packed) {
        const fs::path source = testsupport::sourceDir();
        fs::copy_file(source / "game.xml", folder.path() / "game.xml");
        if (!packed) {
            fs::copy(source / "data", folder.path() / "data", fs::copy_options::recursive);
            return;
        }
        // The archive holds "data/..." paths, as the game mounts it.
        testsupport::TempDir staging;
        fs::copy(source / "data", staging.path() / "data", fs::copy_options::recursive);
        const std::string command = testsupport::toolPath("pack") + " '" + staging.path().string() + "' '" +
                                    (folder.path() / "data.pak").string() + "'";
        if (!testsupport::run(command)) {
            std::fprintf(stderr, "content_load: %s failed\n", command.c_str());
            std::exit(1);
        }
    }
};

void buildChapter(benchmark::State& state, bool packed) {
    testsupport::IsolatedHome home;
    GameCopy game(packed);
    testsupport::CurrentFolder inside(game.folder.path());
    KResource::setBaseFolder(game.folder.path().string());
    HoEngine::setRestartScene("");
    for (auto _ : state) {
        state.PauseTiming();
        auto application = std::make_unique<HoGame>();
        application->openData();
        application->createEngine();
        state.ResumeTiming();
        application->engine->startContentThread("chapter1");
        application->engine->joinContentThread();
        state.PauseTiming();
        application->engine.reset();
        application.reset();
        KLog::clear();
        state.ResumeTiming();
    }
}

void BM_ChapterFromFolders(benchmark::State& state) {
    buildChapter(state, false);
}

void BM_ChapterFromZip(benchmark::State& state) {
    buildChapter(state, true);
}

// Reads every file of the set's folders whole and decodes each PNG with libpng.
void BM_Anchor(benchmark::State& state) {
    const fs::path source = testsupport::sourceDir();
    std::vector<fs::path> files;
    for (const char* folder : kSetFolders)
        if (fs::is_directory(source / folder))
            for (const auto& entry : fs::recursive_directory_iterator(source / folder))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
    std::string bytes;
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        for (const fs::path& path : files) {
            bytes = testsupport::readFile(path);
            if (path.extension() != ".png")
                continue;
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
                continue;
            image.format = PNG_FORMAT_RGBA;
            pixels.resize(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["files"] = static_cast<double>(files.size());
}

} // namespace

BENCHMARK(BM_Anchor)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChapterFromFolders)
    ->Iterations(benchsmoke::size(4, 1))
    ->Repetitions(benchsmoke::size(5, 1))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChapterFromZip)
    ->Iterations(benchsmoke::size(4, 1))
    ->Repetitions(benchsmoke::size(5, 1))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("HO_BUILD_DIR", HO_BUILD_DIR, 0);
    prepareHeadlessGame();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("folders / anchor", "BM_ChapterFromFolders", "BM_Anchor");
    reporter.printRatio("zip / anchor", "BM_ChapterFromZip", "BM_Anchor");
    return 0;
}
