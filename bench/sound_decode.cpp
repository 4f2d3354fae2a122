// Reading and decoding a three-minute Ogg Vorbis file through the kit's sound layer (the way a
// stream is fed: the file in memory, decoded in slices), beside the `oggdec`
// command on the same file. The file is synthesized on first use (sox, oggenc) into the
// temporary folder, never into the repository.
#include "Platform/KResource.h"
#include "Platform/KSoundDecoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& testFile() {
    static std::filesystem::path path = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "ho_bench_sound";
        std::filesystem::create_directories(folder);
        std::filesystem::path ogg = folder / "three_minutes.ogg";
        if (!std::filesystem::exists(ogg)) {
            std::string wav = (folder / "three_minutes.wav").string();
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

double ours = 0;
double theirs = 0;

template <class Step>
void timed(benchmark::State& state, double& seconds, Step step) {
    auto begin = std::chrono::steady_clock::now();
    int64_t runs = 0;
    for (auto _ : state) {
        if (!step()) {
            state.SkipWithError("decode failed");
            return;
        }
        ++runs;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / runs;
}

void BM_KitDecode(benchmark::State& state) {
    std::vector<int16_t> chunk(8192 * 2);
    timed(state, ours, [&] {
        std::string error;
        std::string bytes;
        KResource::setBaseFolder(testFile().parent_path().string());
        if (!KResource::loadFile(testFile().filename().string(), bytes))
            return false;
        auto decoder = KSoundDecoder::open(std::make_unique<KMemorySoundData>(std::move(bytes)), error);
        if (!decoder)
            return false;
        int64_t frames = 0;
        while (size_t n = decoder->read(chunk.data(), 8192))
            frames += static_cast<int64_t>(n);
        benchmark::DoNotOptimize(frames);
        return frames == decoder->frames();
    });
}

void BM_Oggdec(benchmark::State& state) {
    std::string command = "oggdec -Q -o /dev/null '" + testFile().string() + "'";
    timed(state, theirs, [&] { return std::system(command.c_str()) == 0; });
}

BENCHMARK(BM_KitDecode)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_Oggdec)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (ours > 0 && theirs > 0)
        std::printf("kit decode / oggdec: %.3fx (goal: at most 1.1x)\n", ours / theirs);
    benchmark::Shutdown();
    return 0;
}
