// 10,000 textured sprites per frame from one 512 x 512 atlas page, drawn offscreen by the engine's
// quad batch and, side by side, by SDL2's own SDL_Renderer on its OpenGL back-end, in two sizes:
// 32 x 32 (bound by filling pixels, which is mostly Mesa's rasteriser) and 1 x 1 (bound by handing
// quads to the GPU, which is the drawing code's own work). Each frame ends with a one-pixel
// read-back so that the GPU work is inside the time. The last lines give the ratios
// (SDL_Renderer time / batch time; above 1 means the batch is faster).
#include "Platform/Graphics/KBatch.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KWindow.h"

#include "BenchRatio.h"
#include "BenchSmoke.h"
#include <SDL.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPage = 512;
constexpr int kSprites = 10000;

struct Sprite {
    int sx, sy; // cell on the page
    int x, y;   // position on screen
};

std::vector<uint32_t> pagePixels() {
    std::vector<uint32_t> pixels(size_t(kPage) * kPage);
    uint32_t x = 7;
    for (auto& p : pixels) {
        x = x * 1664525 + 1013904223;
        p = (x & 0x00FFFFFF) | 0xC0000000; // mostly opaque, so blending does real work
    }
    return pixels;
}

std::vector<Sprite> makeSprites(int side) {
    std::vector<Sprite> v;
    uint32_t x = 11;
    auto next = [&x] { return x = x * 1103515245 + 12345, (x >> 8); };
    for (int i = 0; i < kSprites; ++i)
        v.push_back({int(next() % (kPage / side)) * side, int(next() % (kPage / side)) * side,
                     int(next() % (kWidth - side)), int(next() % (kHeight - side))});
    return v;
}

template <int Side>
const std::vector<Sprite>& sprites() {
    static const std::vector<Sprite> list = makeSprites(Side);
    return list;
}

struct EngineSetup {
    KWindow window;
    SDL_GLContext context = nullptr;
    KGraphic page;
    KBatch batch;

    EngineSetup() {
        if (!window.createGameWindow(kWidth, kHeight, 32, true, "sprites")) {
            std::fprintf(stderr, "no OpenGL window\n");
            std::exit(1);
        }
        context = SDL_GL_GetCurrentContext();
        KRenderer::attachWindow(&window);
        window.setWorldView(0, 0, 0, 1, true);
        const std::vector<uint32_t> pixels = pagePixels();
        page.makePictureFromArray(pixels.data(), kPage, kPage, true);
        page.setSmooth(true);
        page.setClamp(true);
    }
};

struct SdlSetup {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* page = nullptr;

    SdlSetup() {
        SDL_GL_ResetAttributes();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        window = SDL_CreateWindow("sprites sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_RendererInfo info{};
        if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl") {
            std::fprintf(stderr, "no SDL_Renderer on OpenGL: %s\n", SDL_GetError());
            std::exit(1);
        }
        page = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPage, kPage);
        const std::vector<uint32_t> pixels = pagePixels();
        SDL_UpdateTexture(page, nullptr, pixels.data(), kPage * 4);
        SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
    }
};

// Made once for the whole run, each with its own window and context.
EngineSetup& engine() {
    static EngineSetup* setup = new EngineSetup();
    return *setup;
}

SdlSetup& sdl() {
    static SdlSetup* setup = new SdlSetup();
    return *setup;
}

void record(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kSprites); }

template <int Side>
void BM_EngineBatch(benchmark::State& state) {
    EngineSetup& e = engine();
    SDL_GL_MakeCurrent(e.window.sdlWindow(), e.context);
    std::vector<uint32_t> probe;
    for (auto _ : state) {
        e.window.clear();
        e.batch.beginBatch(&e.page);
        for (const Sprite& s : sprites<Side>()) {
            const float x = float(s.x), y = float(s.y);
            const float quad[8] = {x, y, x + Side, y, x + Side, y + Side, x, y + Side};
            e.batch.drawRect(float(s.sx), float(s.sy), float(s.sx + Side), float(s.sy + Side), quad);
        }
        e.batch.endBatch();
        KRenderer::readPixels(0, 0, 1, 1, probe);
        benchmark::DoNotOptimize(probe.data());
    }
    record(state);
}

template <int Side>
void BM_SdlRenderer(benchmark::State& state) {
    SdlSetup& s = sdl();
    uint32_t probe = 0;
    const SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s.renderer);
        for (const Sprite& sp : sprites<Side>()) {
            const SDL_Rect src{sp.sx, sp.sy, Side, Side};
            const SDL_Rect dst{sp.x, sp.y, Side, Side};
            SDL_RenderCopy(s.renderer, s.page, &src, &dst);
        }
        SDL_RenderReadPixels(s.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &probe, 4);
        benchmark::DoNotOptimize(probe);
    }
    record(state);
}

} // namespace

BENCHMARK_TEMPLATE(BM_EngineBatch, 32)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2.0))->UseRealTime();
BENCHMARK_TEMPLATE(BM_SdlRenderer, 32)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2.0))->UseRealTime();
BENCHMARK_TEMPLATE(BM_EngineBatch, 1)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2.0))->UseRealTime();
BENCHMARK_TEMPLATE(BM_SdlRenderer, 1)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2.0))->UseRealTime();

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    // The SDL renderer's window first: its context wants the default attributes.
    sdl();
    engine();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("ratio SDL_Renderer / engine batch, 32 x 32 sprites, fill-bound (goal >= 1.5)",
                        "BM_SdlRenderer<32>", "BM_EngineBatch<32>");
    reporter.printRatio("ratio SDL_Renderer / engine batch, 1 x 1 sprites, submission-bound (goal >= 2)",
                        "BM_SdlRenderer<1>", "BM_EngineBatch<1>");
    benchmark::Shutdown();
    return 0;
}
