// The match-3 engine's board tick on a full 20 x 20 board of five kinds, 10,000 ticks each:
// one board idle past 100 ticks with a single move left (the hint search runs every tick over
// the whole board), and one without moves, which remixes every 101 idle ticks and whose figures
// then move and land. Goals: median board tick under 200 us, no heap allocation per tick once
// warm. Beside them the hint search alone against a plain swap-and-scan of the same board:
// within 2x.
#include "Match3Engine/BoardFixture.h"

#include "Platform/System/KRandom.h"

#include "BenchAllocations.h"
#include "BenchRatio.h"
#include "BenchSmoke.h"
#include "BenchSwapAndScan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace NSMatch3;

namespace {

constexpr int kSide = 20;
const int kTicks = benchsmoke::size(10000, 20);
const int kWarmTicks = benchsmoke::size(500, 10);

// Kinds (column + 2 row) mod 5: no line and no move. withMove turns the first row's start into
// "1 1 2 1": the swap of its third and fourth figures makes a line.
std::vector<std::string> rows(bool withMove) {
    std::vector<std::string> made;
    for (int row = 0; row < kSide; ++row) {
        std::string line;
        for (int column = 0; column < kSide; ++column)
            line += char('0' + (column + 2 * row) % 5);
        made.push_back(line);
    }
    if (withMove)
        made[0].replace(0, 4, "1121");
    return made;
}

struct Bench {
    explicit Bench(bool withMove) {
        KRandom::seedRand(5);
        fixture = std::make_unique<BoardFixture>();
        ETable& board = fixture->build(BoardFixture::record(rows(withMove)));
        board.dropSpeed.setNumber(4);
    }
    ETable& board() { return *fixture->board; }
    std::unique_ptr<BoardFixture> fixture;
};

void runTicks(benchmark::State& state, bool withMove) {
    Bench bench(withMove);
    std::vector<double> times;
    times.reserve(kTicks);
    long allocations = 0;
    int searches = 0, remixes = 0;
    benchalloc::countFramesOfThisThread();
    for (auto _ : state) {
        times.clear();
        allocations = 0;
        for (int tick = 0; tick < kTicks; ++tick) {
            const int idleBefore = bench.board().idleCount;
            const long before = gAllocations.load();
            const auto start = std::chrono::steady_clock::now();
            bench.board().tick();
            const auto end = std::chrono::steady_clock::now();
            if (tick >= kWarmTicks)
                allocations += gAllocations.load() - before;
            searches += idleBefore >= 100 ? 1 : 0;
            remixes += idleBefore >= 100 && bench.board().idleCount == 0 ? 1 : 0;
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    state.counters["median_tick_us"] = times[times.size() / 2];
    state.counters["allocations_per_tick"] = double(allocations) / double(kTicks - kWarmTicks);
    state.counters["searches"] = double(searches);
    state.counters["remixes"] = double(remixes);
}

void BM_IdleBoardWithAMove(benchmark::State& state) { runTicks(state, true); }
void BM_RemixingBoard(benchmark::State& state) { runTicks(state, false); }

Bench& settled() {
    static Bench* bench = new Bench(true);
    return *bench;
}

void BM_FindHints(benchmark::State& state) {
    ETable& board = settled().board();
    for (auto _ : state)
        benchmark::DoNotOptimize(board.findHints());
}

void BM_PlainSwapAndScan(benchmark::State& state) {
    ETable& board = settled().board();
    int grid[kSide * kSide];
    for (int i = 0; i < kSide * kSide; ++i)
        grid[i] = board.cells[size_t(i)].figure->kindId;
    for (auto _ : state)
        benchmark::DoNotOptimize(benchscan::swapAndScan(grid, kSide));
}

} // namespace

BENCHMARK(BM_IdleBoardWithAMove)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemixingBoard)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindHints)->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSwapAndScan)->Repetitions(7)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("findHints / plain swap-and-scan", "BM_FindHints", "BM_PlainSwapAndScan");
    benchmark::Shutdown();
    return 0;
}
