// Interning and looking up 100,000 names: the engine's name table beside an
// std::unordered_map<std::string, const char*> doing the same work (find, else keep a copy and
// hand out its canonical pointer; look-ups by string_view, so the map builds no temporary).
// Compare the Engine and Map rows of each pair; run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=8 on a busy machine.
#include "Core/Base/ENameTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kNames = 100000;

// Names shaped like the game's: elements, variables, keys, resource paths.
const std::vector<std::string>& names() {
    static const std::vector<std::string> all = [] {
        const char* prefixes[] = {"$door_", "#score_", "hud.inventory.slot_", "ho_item_candle_",
                                  "data/sounds/door_", "on_click_", "m3_effect_", "x"};
        std::vector<std::string> out;
        out.reserve(kNames);
        for (int i = 0; i < kNames; ++i)
            out.push_back(prefixes[i % 8] + std::to_string(i * 7919 % 1000003));
        return out;
    }();
    return all;
}

// The same names in another order: look-ups do not come in the order names were first seen.
const std::vector<std::string>& shuffledNames() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out = names();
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

void BM_Intern_Engine(benchmark::State& state) {
    for (auto _ : state) {
        ENameTable table;
        for (const std::string& name : names())
            benchmark::DoNotOptimize(table.intern(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void BM_Intern_Map(benchmark::State& state) {
    for (auto _ : state) {
        NameMap map;
        for (const std::string& name : names())
            benchmark::DoNotOptimize(internInMap(map, name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void BM_Lookup_Engine(benchmark::State& state) {
    ENameTable table;
    for (const std::string& name : names())
        table.intern(name.c_str());
    for (auto _ : state)
        for (const std::string& name : shuffledNames())
            benchmark::DoNotOptimize(table.findName(name.c_str()));
    state.SetItemsProcessed(state.iterations() * kNames);
}

void BM_Lookup_Map(benchmark::State& state) {
    NameMap map;
    for (const std::string& name : names())
        internInMap(map, name.c_str());
    for (auto _ : state)
        for (const std::string& name : shuffledNames())
            benchmark::DoNotOptimize(map.find(std::string_view(name.c_str())));
    state.SetItemsProcessed(state.iterations() * kNames);
}

BENCHMARK(BM_Intern_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intern_Map)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup_Map)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
