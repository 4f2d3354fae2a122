// Reading and decoding a three-minute Ogg Vorbis file through the kit's sound layer (the way a
// stream is fed: the file in memory, decoded in slices), beside the `oggdec`
// command on the same file. The file is synthesized on first use (sox, oggenc) into the
// temporary folder, never into the repository.
#include "Platform/Files/KResource.h"
#include "Platform/Audio/KSoundDecoder.h"

#include "BenchRatio.h"
#include "BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The path comes from a static initializer, so the file is looked for, and made if missing, on the
// first call alone. Both benchmarks make that call before their timed loop.
const std::filesystem::path& testFile() {
    static std::filesystem::path path = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "ho_bench_sound";
        std::filesystem::create_directories(folder);
        std::filesystem::path ogg = folder / "three_minutes.ogg";
        // A file left by an earlier run is reused as it is; after a change to the recipe below,
        // delete the old one by hand.
        if (!std::filesystem::exists(ogg)) {
            std::string wav = (folder / "three_minutes.wav").string();
            // Joined with &&, so the WAV is removed only once oggenc has succeeded. 180 s at 44100
            // Hz is 7,938,000 stereo frames, about 32 MB as 16-bit WAV.
            std::string make = "sox -n -r 44100 -c 2 -b 16 '" + wav +
                               "' synth 180 sine 220 pinknoise tremolo 3 40 vol 0.4 && oggenc -Q -q 4 -o '" +
                               ogg.string() + "' '" + wav + "' && rm -f '" + wav + "'";
            if (std::system(make.c_str()) != 0)
                std::fprintf(stderr, "sound_decode: cannot make %s (needs sox and oggenc)\n", ogg.c_str());
        }
        return ogg;
    }();
    return path;
}

void BM_KitDecode(benchmark::State& state) {
    // read() counts frames, not samples: 8192 stereo frames need 16384 values.
    std::vector<int16_t> chunk(8192 * 2);
    KResource::setBaseFolder(testFile().parent_path().string());
    for (auto _ : state) {
        std::string error;
        std::string bytes;
        std::unique_ptr<KSoundDecoder> decoder;
        // Loading and opening stay inside the timed loop because oggdec also opens its file on
        // every run.
        if (KResource::loadFile(testFile().filename().string(), bytes))
            decoder = KSoundDecoder::open(std::make_unique<KMemorySoundData>(std::move(bytes)), error);
        if (!decoder) {
            state.SkipWithError("decode failed");
            return;
        }
        int64_t frames = 0;
        while (size_t n = decoder->read(chunk.data(), 8192))
            frames += static_cast<int64_t>(n);
        benchmark::DoNotOptimize(frames);
        // A decode that stops early would look fast, so the total must match the length the
        // decoder reports.
        if (frames != decoder->frames()) {
            state.SkipWithError("decode failed");
            return;
        }
    }
}

void BM_Oggdec(benchmark::State& state) {
    std::string command = "oggdec -Q -o /dev/null '" + testFile().string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("oggdec failed");
            return;
        }
    }
}

// Wall time, because oggdec works in a child process whose CPU time is not counted here.
BENCHMARK(BM_KitDecode)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(3))->UseRealTime();
BENCHMARK(BM_Oggdec)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(3))->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("kit decode / oggdec (goal: at most 1.1)", "BM_KitDecode", "BM_Oggdec");
    benchmark::Shutdown();
    return 0;
}
