// The match-3 board step and hint search on 9 x 9 boards of six kinds, without drawing.
// Goals: median stepBoard under 15 us over 10,000 seeded boards resolved to rest, no heap
// allocation per step once warm; findHintFigure within 3x a plain swap-and-scan of the board.
// Then drawing: a 20 x 20 board whose figures show a picture, a foreground and an overlay, all
// from one atlas page, drawn each frame offscreen, side by side with 1,200 plain quads of that
// page through the same batch. Goals: main-thread median under 1 ms, within 1.5x the plain
// quads, no heap allocation per frame.
#include "Match3Scene/Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include "BenchAllocations.h"
#include "BenchRatio.h"
#include "BenchSmoke.h"
#include "BenchSwapAndScan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 9;
constexpr int kKinds = 6;

// A scene of 9 x 9 whose top row refills; fields drawn from the seeded generator.
struct BenchBoard {
    HoScenesMatch3 scene{nullptr};
    Match3Properties properties{scene, kSide, kSide};

    BenchBoard() { properties.addPlainKinds(kKinds); }

    void deal() {
        std::vector<int> kinds(size_t(kSide * kSide));
        std::vector<uint32_t> types(kinds.size(), 0);
        for (size_t i = 0; i < kinds.size(); ++i)
            kinds[i] = KRandom::rand() % kKinds;
        for (int column = 0; column < kSide; ++column)
            types[size_t(column)] = kCellSpawner;
        properties.setFields(kinds, types);
        const EValue value = properties.value();
        scene.reset(&value);
        scene.tick(); // active from here on
    }

    bool atRest() {
        for (const Match3Figure& figure : scene.pool())
            if (!figure.free && (!figure.effects.empty() || figure.moving))
                return false;
        for (int i = 0; i < scene.cellCount(); ++i)
            if (!scene.cells()[i].occupied)
                return false;
        return true;
    }
};

void BM_StepBoardToRest(benchmark::State& state) {
    BenchBoard board;
    board.properties.setNumber("hintTime", 0);
    std::vector<double> steps;
    steps.reserve(8u << 20);
    long allocations = 0, counted = 0;
    for (auto _ : state) {
        steps.clear();
        allocations = counted = 0;
        KRandom::seedRand(1);
        for (int game = 0; game < benchsmoke::size(10000, 20); ++game) {
            board.deal();
            const bool warm = game >= benchsmoke::size(100, 10);
            for (int step = 0; step < 5000 && !board.atRest(); ++step) {
                const long before = gAllocations.load();
                const auto start = std::chrono::steady_clock::now();
                board.scene.stepBoard();
                const auto end = std::chrono::steady_clock::now();
                if (warm) {
                    allocations += gAllocations.load() - before;
                    ++counted;
                }
                if (steps.size() < steps.capacity())
                    steps.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            }
        }
    }
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
    state.counters["median_step_us"] = steps.empty() ? 0 : steps[steps.size() / 2];
    state.counters["steps"] = double(steps.size());
    state.counters["allocations_per_step"] = counted ? double(allocations) / double(counted) : 0;
}

// A settled board with moves left, for both searches.
BenchBoard& settledBoard() {
    static BenchBoard* board = [] {
        auto* made = new BenchBoard;
        made->properties.setNumber("hintTime", 0);
        KRandom::seedRand(7);
        do {
            made->deal();
            for (int step = 0; step < 5000 && !made->atRest(); ++step)
                made->scene.stepBoard();
        } while (!made->atRest() || !made->scene.findHintFigure());
        return made;
    }();
    return *board;
}

void BM_FindHintFigure(benchmark::State& state) {
    HoScenesMatch3& scene = settledBoard().scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.findHintFigure());
}

// What one would write without the pattern table.
void BM_PlainSwapAndScan(benchmark::State& state) {
    HoScenesMatch3& scene = settledBoard().scene;
    int grid[kSide * kSide];
    for (int i = 0; i < kSide * kSide; ++i)
        grid[i] = int(scene.cells()[i].figure->color);
    for (auto _ : state)
        benchmark::DoNotOptimize(benchscan::swapAndScan(grid, kSide));
}

constexpr int kDrawSide = 20;
const int kDrawFrames = benchsmoke::size(600, 5);

// The drawn board: a content set's scene with one picture, "page", for every slot of every figure.
struct DrawnBoard {
    MiniGameFixture game;
    HoScenesMatch3* scene = nullptr;
    std::unique_ptr<Match3Properties> properties;
    HoTexture* page = nullptr;
    KGraphic target;

    DrawnBoard() {
        game.writePicture("match3_b", "page.png", 64, 64, 0xFF80C0FFu);
        game.writeScene("match3_b", "O page:page.png\nI page.png\nW 10\nH 10\n", "");
        game.start({"match3_b"});
        scene = &game.sceneAs<HoScenesMatch3>("match3_b");
        properties = std::make_unique<Match3Properties>(*scene, kDrawSide, kDrawSide);
        properties->addPlainKinds(3);
        ESceneElement* picture = scene->findElement("page");
        picture->setVisible(false, 0, false, nullptr);
        for (int kind = 0; kind < 3; ++kind) {
            properties->setKindBackground(kind, picture);
            properties->setKindForeground(kind, picture);
        }
        std::vector<int> kinds(size_t(kDrawSide * kDrawSide));
        for (size_t i = 0; i < kinds.size(); ++i)
            kinds[i] = int(i % 3);
        properties->setFields(kinds);
        properties->publish();
        scene->loadResources();
        scene->tick(); // builds; the board is only drawn from here on
        for (Match3Figure& figure : scene->pool())
            if (!figure.free)
                scene->showOverlay(figure, 0, 0);
        page = picture->renderable->getTexture();
        target.makeRenderTarget(512, 512);
    }
};

// 1,200 quads of the page, as the figures' slots would be without a board.
void drawPlainQuads(HoTexture& page) {
    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.setBatchTexture(&page, 0);
    batch.setColor(1, 1, 1, 1);
    const float source[8] = {0, 0, 64, 0, 64, 64, 0, 64};
    for (int i = 0; i < kDrawSide * kDrawSide * 3; ++i) {
        const int figure = i / 3;
        const float x = float(figure % kDrawSide) * 10, y = float(figure / kDrawSide) * 10;
        const float quad[8] = {x, y, x + 10, y, x + 10, y + 10, x, y + 10};
        page.drawBatched(source, quad);
    }
}

void BM_DrawBoard(benchmark::State& state) {
    DrawnBoard board;
    benchalloc::countFramesOfThisThread();
    std::vector<double> figures, plain;
    figures.reserve(kDrawFrames);
    plain.reserve(kDrawFrames);
    long allocations = 0;
    for (auto _ : state) {
        figures.clear();
        plain.clear();
        allocations = 0;
        board.target.beginRenderToTarget();
        // Frames alternate, so both sides see the same machine load.
        for (int frame = 0; frame < kDrawFrames * 2 + 20; ++frame) {
            const bool drawsBoard = frame % 2 == 0;
            const long before = gAllocations.load();
            const auto start = std::chrono::steady_clock::now();
            if (drawsBoard)
                board.scene->drawFigures();
            else
                drawPlainQuads(*board.page);
            HoQuadBatch::instance().flushBatch();
            KRenderer::flush();
            const auto end = std::chrono::steady_clock::now();
            if (frame < 20)
                continue; // pictures uploaded, buffers grown
            (drawsBoard ? figures : plain).push_back(std::chrono::duration<double, std::milli>(end - start).count());
            if (drawsBoard)
                allocations += gAllocations.load() - before;
        }
        board.target.endRenderToTarget();
    }
    auto median = [](std::vector<double>& times) {
        std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
        return times.empty() ? 0 : times[times.size() / 2];
    };
    const double boardMs = median(figures), quadsMs = median(plain);
    state.counters["median_board_ms"] = boardMs;
    state.counters["median_1200_quads_ms"] = quadsMs;
    state.counters["board_over_quads"] = quadsMs > 0 ? boardMs / quadsMs : 0;
    state.counters["allocations_per_frame"] = figures.empty() ? 0 : double(allocations) / double(figures.size());
}

} // namespace

BENCHMARK(BM_DrawBoard)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepBoardToRest)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FindHintFigure)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainSwapAndScan)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("findHintFigure / plain swap-and-scan", "BM_FindHintFigure", "BM_PlainSwapAndScan");
    return 0;
}
