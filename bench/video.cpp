// Decoding a 640x360, 10-second clip through our player against the ffmpeg command
// (`ffmpeg -i clip -f null -`) on the same file. The clips are made here with ffmpeg.
#include "Platform/Video/KVideoDataSource.h"
#include "Platform/Video/KVideoManager.h"

#include "BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Makes the clips on the first call and keeps any already there. The results of the ffmpeg runs
// are not looked at here; the benchmarks test for the file themselves before timing.
const fs::path& clipFolder() {
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / "ho_bench_video";
        fs::create_directories(dir);
        // 10 seconds at 25 frames a second: 250 frames in each clip.
        const std::string source = "-f lavfi -i testsrc2=s=640x360:r=25:d=10";
        const std::string quiet = "ffmpeg -hide_banner -loglevel error -y ";
        if (!fs::exists(dir / "clip.ogv"))
            std::system((quiet + source + " -c:v libtheora -q:v 7 -pix_fmt yuv420p " + (dir / "clip.ogv").string()).c_str());
        if (!fs::exists(dir / "clip.mp4"))
            std::system((quiet + source + " -c:v libx264 -pix_fmt yuv420p " + (dir / "clip.mp4").string()).c_str());
        return dir;
    }();
    return folder;
}

// The benchmark argument picks the clip: 0 is the Theora file, any other value the MP4.
fs::path clipPath(const benchmark::State& state) {
    return clipFolder() / (state.range(0) == 0 ? "clip.ogv" : "clip.mp4");
}

void playerDecode(benchmark::State& state) {
    fs::path path = clipPath(state);
    if (!fs::exists(path)) {
        state.SkipWithError("needs the ffmpeg command to make the clip");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        // A new manager and clip on every pass, so opening the file is timed, as it is for the
        // ffmpeg command.
        KVideoManager manager;
        KVideoClip* clip =
            manager.createClip(std::make_unique<KVideoFileDataSource>(path.string()), KVideoOutputMode::RGB);
        if (!clip) {
            state.SkipWithError("clip did not open");
            return;
        }
        // Reset on each pass so that the counter reports the frames of one pass, not a sum over
        // all of them.
        frames = 0;
        // Step the game clock one frame at a time; every frame is taken as it falls due.
        while (!clip->isDone()) {
            // A step may have no frame ready; the clock below moves on either way, or the loop
            // could wait on the same moment for ever.
            if (clip->getNextFrame()) {
                ++frames;
                clip->popFrame();
            }
            // At 25 frames a second this adds 0.04 s of game time. Nothing sleeps, so the pass is
            // not held to the clip's 10 seconds.
            manager.update(1.0 / clip->fps());
        }
    }
    state.counters["frames"] = frames;
    state.SetLabel(path.filename().string());
}

void ffmpegCommand(benchmark::State& state) {
    fs::path path = clipPath(state);
    if (!fs::exists(path)) {
        state.SkipWithError("needs the ffmpeg command to make the clip");
        return;
    }
    // The null output decodes everything and writes no file. Starting the shell and ffmpeg is part
    // of the measured time.
    std::string command = "ffmpeg -hide_banner -loglevel error -i " + path.string() + " -f null -";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.SetLabel(path.filename().string());
}

} // namespace

// Argument 0: Ogg Theora, 1: MP4 (H.264).
BENCHMARK(playerDecode)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(benchsmoke::minTime(2.0));
// Wall time, since ffmpeg's work is done in another process.
BENCHMARK(ffmpegCommand)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(benchsmoke::minTime(2.0));

BENCHMARK_MAIN();
