// Appending to the engine's growable array: one array filled to 10 ... 100,000 pointers (a data
// store's long array, a pool's run list), and 1,000 small arrays of 8 pointers each (most of the
// engine's lists: an element's children, a task's blocks). Goal: the time per append does not
// rise with the array's length, and small arrays cost what they did.
#include "Core/Base/Containers/EArray.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

int item;

void BM_AppendOne(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        EArray<int*, 0> array;
        for (int i = 0; i < count; ++i)
            array.append(&item);
        benchmark::DoNotOptimize(array.begin());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void BM_AppendSmall(benchmark::State& state) {
    constexpr int kArrays = 1000, kItems = 8;
    for (auto _ : state) {
        std::vector<EArray<int*, 0>> arrays(kArrays);
        for (EArray<int*, 0>& array : arrays)
            for (int i = 0; i < kItems; ++i)
                array.append(&item);
        benchmark::DoNotOptimize(arrays.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kArrays * kItems);
}

} // namespace

BENCHMARK(BM_AppendOne)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendSmall)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
