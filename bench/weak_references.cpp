// The check every kept reference makes before it is used: 4096 cells read through their typed
// accessor (kind() and asElement()), stamped with a scene's live lifetime beside the same cells
// stamped "for ever" (what a cell held before the check existed cost the same as these), and
// 4096 EWeak handles beside bare pointers. Goal: the check adds under 1 ns a read (one load of
// the lifetime table, one compare); the script and scene benchmarks keep their own goals.
#include "Core/Base/Values/ELifetimes.h"
#include "Core/Base/Values/EValue.h"
#include "Core/Base/Values/EWeak.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCells = 4096;

struct Thing {
    int value = 1;
};

std::vector<Thing>& things() {
    static std::vector<Thing> all(kCells);
    return all;
}

ELifetime& sceneLifetime() {
    static ELifetime lifetime;
    return lifetime;
}

std::vector<EValue> cells(uint32_t stamp) {
    std::vector<EValue> out(kCells);
    for (int i = 0; i < kCells; ++i)
        out[i].set(vtElement, &things()[i], stamp);
    return out;
}

void readCells(benchmark::State& state, uint32_t stamp) {
    const std::vector<EValue> all = cells(stamp);
    for (auto _ : state) {
        int sum = 0;
        for (const EValue& cell : all)
            if (cell.kind() == vtElement)
                sum += reinterpret_cast<const Thing*>(cell.asElement())->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

void BM_CellReadForever(benchmark::State& state) { readCells(state, ELifetimes::kForever); }
void BM_CellReadOfALiveScene(benchmark::State& state) { readCells(state, sceneLifetime().stamp()); }

void BM_BarePointerRead(benchmark::State& state) {
    std::vector<Thing*> all(kCells);
    for (int i = 0; i < kCells; ++i)
        all[i] = &things()[i];
    for (auto _ : state) {
        int sum = 0;
        for (Thing* thing : all)
            if (thing)
                sum += thing->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

void BM_WeakHandleRead(benchmark::State& state) {
    std::vector<EWeak<Thing>> all(kCells);
    for (int i = 0; i < kCells; ++i)
        all[i] = EWeak<Thing>(&things()[i], sceneLifetime().stamp());
    for (auto _ : state) {
        int sum = 0;
        for (const EWeak<Thing>& handle : all)
            if (Thing* thing = handle.get())
                sum += thing->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

BENCHMARK(BM_CellReadForever);
BENCHMARK(BM_CellReadOfALiveScene);
BENCHMARK(BM_BarePointerRead);
BENCHMARK(BM_WeakHandleRead);

} // namespace

BENCHMARK_MAIN();
