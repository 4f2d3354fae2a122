// Lays out and draws 10,000 glyphs a frame with a demo font, offscreen; reports glyphs per second
// and GPU draw calls per frame. Run from the repository root (or set HO_SOURCE_DIR).
#include "Core/Text/HoFontList.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Files/KResource.h"
#include "Platform/Text/KTrueText.h"
#include "Platform/System/KWindow.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void textFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (const char* dir = std::getenv("HO_SOURCE_DIR"))
        KResource::setBaseFolder(dir);
    KWindow window;
    if (!window.createGameWindow(1024, 768, 32, true, "text bench")) {
        state.SkipWithError("no window");
        return;
    }
    KRenderer::attachWindow(&window);
    HoResourceManager manager(nullptr);
    HoFontList fonts(manager);
    fonts.generate(2, true);
    fonts.useFont(1, true);
    KTrueText* face = fonts.getFont(1);
    if (!face) {
        state.SkipWithError("demo font missing: run from the repository root");
        return;
    }
    // 100 lines of 100 glyphs (no blanks, so every character is a quad).
    std::string line;
    for (int i = 0; i < 100; ++i)
        line += static_cast<char>('A' + i % 26);
    const int kLines = 100;
    std::vector<uint32_t> sync;
    uint64_t callsBefore = KRenderer::getDrawCallCount();
    for (auto _ : state) {
        KRenderer::beginFrame();
        for (int l = 0; l < kLines; ++l)
            face->drawStringFromLeft(line, 0, static_cast<float>(l * 7));
        KRenderer::flush();
        KRenderer::readPixels(0, 0, 1, 1, sync); // waits for the GPU
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["glyphs/s"] = benchmark::Counter(frames * kLines * 100, benchmark::Counter::kIsRate);
    state.counters["draw calls/frame"] = static_cast<double>(KRenderer::getDrawCallCount() - callsBefore) / frames;
    fonts.useFont(1, false);
    KTrueText::deleteTextBatch();
}

} // namespace

BENCHMARK(textFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
