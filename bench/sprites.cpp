// 10,000 textured 32 x 32 sprites per frame from one 512 x 512 atlas page, drawn offscreen by the
// engine's quad batch and, side by side, by SDL2's own SDL_Renderer on its OpenGL back-end. Each
// frame ends with a one-pixel read-back so that the GPU work is inside the time. The last line
// gives the ratio (SDL_Renderer time / batch time; above 1 means the batch is faster).
#include "Platform/Graphics/KBatch.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KWindow.h"

#include <SDL.h>
#include "BenchRatio.h"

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
constexpr int kSprite = 32;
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

const std::vector<Sprite>& sprites() {
    static const std::vector<Sprite> list = [] {
        std::vector<Sprite> v;
        uint32_t x = 11;
        auto next = [&x] { return x = x * 1103515245 + 12345, (x >> 8); };
        for (int i = 0; i < kSprites; ++i)
            v.push_back({int(next() % (kPage / kSprite)) * kSprite, int(next() % (kPage / kSprite)) * kSprite,
                         int(next() % (kWidth - kSprite)), int(next() % (kHeight - kSprite))});
        return v;
    }();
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

void BM_EngineBatch(benchmark::State& state) {
    EngineSetup& e = engine();
    SDL_GL_MakeCurrent(e.window.sdlWindow(), e.context);
    std::vector<uint32_t> probe;
    for (auto _ : state) {
        e.window.clear();
        e.batch.beginBatch(&e.page);
        for (const Sprite& s : sprites()) {
            const float x = float(s.x), y = float(s.y);
            const float quad[8] = {x, y, x + kSprite, y, x + kSprite, y + kSprite, x, y + kSprite};
            e.batch.drawRect(float(s.sx), float(s.sy), float(s.sx + kSprite), float(s.sy + kSprite), quad);
        }
        e.batch.endBatch();
        KRenderer::readPixels(0, 0, 1, 1, probe);
        benchmark::DoNotOptimize(probe.data());
    }
    record(state);
}

void BM_SdlRenderer(benchmark::State& state) {
    SdlSetup& s = sdl();
    uint32_t probe = 0;
    const SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s.renderer);
        for (const Sprite& sp : sprites()) {
            const SDL_Rect src{sp.sx, sp.sy, kSprite, kSprite};
            const SDL_Rect dst{sp.x, sp.y, kSprite, kSprite};
            SDL_RenderCopy(s.renderer, s.page, &src, &dst);
        }
        SDL_RenderReadPixels(s.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &probe, 4);
        benchmark::DoNotOptimize(probe);
    }
    record(state);
}

} // namespace

BENCHMARK(BM_EngineBatch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SdlRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    // The SDL renderer's window first: its context wants the default attributes.
    sdl();
    engine();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("ratio SDL_Renderer / engine batch (goal >= 1.5)", "BM_SdlRenderer", "BM_EngineBatch");
    benchmark::Shutdown();
    return 0;
}
