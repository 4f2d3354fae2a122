// 10,000 live particles a frame (one update step and one draw of a looping effect in steady
// state) beside 10,000 plain quads with the same texture, drawn through the same quad batch, in
// one run. Each frame ends with a one-pixel read-back so that the GPU work is inside the time.
// Beside them, without drawing: one step of the same effect, and its start with the
// pre-emission that fills it (a scene's set-up pays that for every effect it starts).
// The last lines give the ratio (particles / plain quads; goal at most 1.5) and the heap
// allocations of a warm particle frame (goal 0).
//
// So that the ratio repeats from run to run: both sides run warm (the effect pre-emitted and
// stepped to its steady size, the renderer's programs made) before anything is timed; Mesa's
// software rasterizer draws on the calling thread, and the process's CPU time is taken, so
// other work on the machine enters the figures only through shared caches and cores; seven
// repetitions of each side run interleaved, and the ratio is that of their fastest, the one
// least slowed by that work (it only ever adds time).
#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KRandom.h"
#include "Platform/System/KWindow.h"
#include "SceneObjects/Particles/HoParticleOwner.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include "BenchAllocations.h"
#include "BenchRatio.h"
#include "BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 10000;

// 100 births a tick, each living 100 ticks: 10,000 live in steady state, spread over the screen.
constexpr const char* kDefinition = "C 100\nE 100\nL 1\nS 0 500\nT 0 380\nD 0 360\nV 10 30\nX 12 20\n"
                                    "O A 1\nR 255 40\nG 200 90\nA 255 0\nN 0 360\n";

class Owner : public HoParticleOwner {
public:
    void readParticleState(HoParticleOwnerState& state) const override {
        state = {};
        state.absX = kWidth / 2;
        state.absY = kHeight / 2;
    }
    HoParticleSystem* particleDefinition() const override { return nullptr; }
    HoRenderable* particleOwnerImage() const override { return nullptr; }
    HoParticlePools* particlePools() const override { return pools; }
    void emitStarted() override {}
    HoParticlePools* pools = nullptr;
};

struct Setup {
    KWindow window;
    KGraphic graphic;
    HoTexture texture;
    HoResourceManager manager{nullptr};
    HoParticleSystem definition;
    HoParticlePools pools;
    Owner owner;
    HoParticleSystemInstance instance{&definition};
    // Started anew for each pre-emission, from pools of its own: the drawn effect's particles
    // stay where they were in memory.
    HoParticlePools startedPools;
    Owner startedOwner;
    HoParticleSystemInstance started{&definition};
    std::vector<float> quads; // 8 floats a quad
    std::vector<uint32_t> probe;

    Setup() {
        if (!window.createGameWindow(kWidth, kHeight, 32, true, "particles")) {
            std::fprintf(stderr, "no OpenGL window\n");
            std::exit(1);
        }
        KRenderer::attachWindow(&window);
        window.setWorldView(0, 0, 0, 1, true);
        buildTrigTables();
        KRandom::seed(5);
        KRandom::seedRand(5);
        std::vector<uint32_t> pixels(16 * 16, 0xC0FFFFFF);
        graphic.makePictureFromArray(pixels.data(), 16, 16, true);
        texture.graphic = &graphic;
        texture.width = texture.height = 16;
        definition.parse(manager, kDefinition, "data/particles/");
        auto image = std::make_unique<HoSceneImage>();
        image->texture = &texture;
        definition.image = std::move(image);
        owner.pools = &pools;
        startedOwner.pools = &startedPools;
        instance.start(&owner, true, nullptr, &owner, 0, 0, -1);
        instance.preEmit();
        uint32_t x = 3;
        auto next = [&x] { return x = x * 1103515245 + 12345, float((x >> 8) % 1000) / 1000; };
        for (int i = 0; i < kQuads; ++i) {
            const float left = next() * (kWidth - 16), top = next() * (kHeight - 16);
            quads.insert(quads.end(), {left, top, left + 16, top, left + 16, top + 16, left, top + 16});
        }
    }
    ~Setup() { texture.graphic = nullptr; }

    void particleFrame() {
        window.clear();
        instance.update(2);
        instance.render(1, false);
        KRenderer::readPixels(0, 0, 1, 1, probe);
    }

    void startFull() {
        started.start(&startedOwner, true, nullptr, &owner, 0, 0, -1);
        started.preEmit();
    }

    void plainFrame() {
        static const float source[8] = {0, 0, 16, 0, 16, 16, 0, 16};
        HoQuadBatch& batch = HoQuadBatch::instance();
        window.clear();
        batch.setBatchTexture(&texture, 0);
        for (int i = 0; i < kQuads; ++i) {
            batch.setColor(1, 0.8f, 0.5f, 0.7f);
            texture.drawBatched(source, &quads[size_t(i) * 8]);
        }
        batch.flushBatch();
        KRenderer::readPixels(0, 0, 1, 1, probe);
    }
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

void BM_Particles(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        s.particleFrame();
        benchmark::DoNotOptimize(s.probe.data());
    }
    state.counters["live"] = s.instance.liveCount();
    state.SetItemsProcessed(int64_t(state.iterations()) * s.instance.liveCount());
}

void BM_PlainQuads(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        s.plainFrame();
        benchmark::DoNotOptimize(s.probe.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}

void BM_ParticleStep(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state)
        s.instance.update(2);
    state.SetItemsProcessed(int64_t(state.iterations()) * s.instance.liveCount());
}

void BM_ParticlePreEmission(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state)
        s.startFull();
    state.counters["live"] = s.started.liveCount();
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

} // namespace

BENCHMARK(BM_Particles)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsmoke::minTime(0.5))
    ->Repetitions(benchsmoke::size(7, 1))
    ->MeasureProcessCPUTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_PlainQuads)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsmoke::minTime(0.5))
    ->Repetitions(benchsmoke::size(7, 1))
    ->MeasureProcessCPUTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_ParticleStep)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchsmoke::minTime(0.2))
    ->Repetitions(benchsmoke::size(7, 1))
    ->MeasureProcessCPUTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_ParticlePreEmission)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsmoke::minTime(0.2))
    ->Repetitions(benchsmoke::size(7, 1))
    ->MeasureProcessCPUTime()
    ->ComputeStatistics("min", fastest);

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    Setup& s = setup();
    for (int i = 0; i < benchsmoke::size(200, 2); ++i) // warm: every list at its steady size
        s.particleFrame();
    s.plainFrame();
    s.startFull(); // the pools grown for a second full effect
    const long before = gAllocations.load();
    const int kFrames = benchsmoke::size(100, 2);
    for (int i = 0; i < kFrames; ++i)
        s.particleFrame();
    const double perFrame = double(gAllocations.load() - before) / kFrames;
    RatioReporter reporter(true, "min");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("ratio particles / plain quads (goal <= 1.5)", "BM_Particles", "BM_PlainQuads");
    std::printf("heap allocations per warm particle frame (goal 0): %.2f\n", perFrame);
    benchmark::Shutdown();
    return 0;
}
