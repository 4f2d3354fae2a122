// Interning and looking up 10,000, 20,000 and 100,000 names: the engine's name table beside an
// std::unordered_map<std::string, const char*> doing the same work (find, else keep a copy and
// hand out its canonical pointer; look-ups by string_view, so the map builds no temporary).
// The last lines give the ratios (map time / engine time; above 1 means the table is faster);
// run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=8 on a busy
// machine, and the ratios use the medians.
#include "Core/Base/Names/ENameTable.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMostNames = 100000;

// Names shaped like the game's: elements, variables, keys, resource paths. A smaller set is
// the front of the largest one.
const std::vector<std::string>& allNames() {
    static const std::vector<std::string> all = [] {
        const char* prefixes[] = {"$door_", "#score_", "hud.inventory.slot_", "ho_item_candle_",
                                  "data/sounds/door_", "on_click_", "m3_effect_", "x"};
        std::vector<std::string> out;
        out.reserve(kMostNames);
        for (int i = 0; i < kMostNames; ++i)
            out.push_back(prefixes[i % 8] + std::to_string(i * 7919 % 1000003));
        return out;
    }();
    return all;
}

template <int Count>
const std::vector<std::string>& names() {
    static const std::vector<std::string> some(allNames().begin(), allNames().begin() + Count);
    return some;
}

// The same names in another order: look-ups do not come in the order names were first seen.
template <int Count>
const std::vector<std::string>& shuffledNames() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out = names<Count>();
        std::shuffle(out.begin(), out.end(), std::mt19937(42));
        return out;
    }();
    return all;
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using NameMap = std::unordered_map<std::string, const char*, TextHash, std::equal_to<>>;

const char* internInMap(NameMap& map, const char* text) {
    auto found = map.find(std::string_view(text));
    if (found != map.end())
        return found->second;
    auto added = map.emplace(text, nullptr).first;
    added->second = added->first.c_str();
    return added->second;
}

template <int Count>
void BM_Intern_Engine(benchmark::State& state) {
    for (auto _ : state) {
        ENameTable table;
        for (const std::string& name : names<Count>())
            benchmark::DoNotOptimize(table.intern(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * Count);
}

template <int Count>
void BM_Intern_Map(benchmark::State& state) {
    for (auto _ : state) {
        NameMap map;
        for (const std::string& name : names<Count>())
            benchmark::DoNotOptimize(internInMap(map, name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * Count);
}

template <int Count>
void BM_Lookup_Engine(benchmark::State& state) {
    ENameTable table;
    for (const std::string& name : names<Count>())
        table.intern(name.c_str());
    for (auto _ : state)
        for (const std::string& name : shuffledNames<Count>())
            benchmark::DoNotOptimize(table.findName(name.c_str()));
    state.SetItemsProcessed(state.iterations() * Count);
}

template <int Count>
void BM_Lookup_Map(benchmark::State& state) {
    NameMap map;
    for (const std::string& name : names<Count>())
        internInMap(map, name.c_str());
    for (auto _ : state)
        for (const std::string& name : shuffledNames<Count>())
            benchmark::DoNotOptimize(map.find(std::string_view(name.c_str())));
    state.SetItemsProcessed(state.iterations() * Count);
}

#define NAME_BENCHMARKS(count)                                                                                         \
    BENCHMARK_TEMPLATE(BM_Intern_Engine, count)->Unit(benchmark::kMillisecond);                                      \
    BENCHMARK_TEMPLATE(BM_Intern_Map, count)->Unit(benchmark::kMillisecond);                                         \
    BENCHMARK_TEMPLATE(BM_Lookup_Engine, count)->Unit(benchmark::kMillisecond);                                      \
    BENCHMARK_TEMPLATE(BM_Lookup_Map, count)->Unit(benchmark::kMillisecond);

NAME_BENCHMARKS(10000)
NAME_BENCHMARKS(20000)
NAME_BENCHMARKS(100000)

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* count : {"10000", "20000", "100000"}) {
        const std::string suffix = std::string("<") + count + ">";
        reporter.printRatio(("ratio map / engine, intern " + std::string(count) + " names").c_str(),
                            "BM_Intern_Map" + suffix, "BM_Intern_Engine" + suffix);
        reporter.printRatio(("ratio map / engine, look-up " + std::string(count) + " names").c_str(),
                            "BM_Lookup_Map" + suffix, "BM_Lookup_Engine" + suffix);
    }
    benchmark::Shutdown();
    return 0;
}
