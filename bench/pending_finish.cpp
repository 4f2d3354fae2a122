// A save's finish of what waits (HoScene::finishPendingActions), measured by its CPU time per
// block it runs and the heap it takes at its peak (peak_kb: the most allocated at once above what
// was allocated when it began; this program counts every allocation).
// - BM_FinishPendingBlocks: a room holding 1,000 or 10,000 pending "after_fx" blocks spread over
//   the finish's 10 s horizon, each adding 1. Goal: linear (per_run about the same at both sizes).
// - BM_FinishLoopingFades: 300 or 1,000 elements each running a looping fade
//   (fadeout_fx 0.5 s, then fadein_fx 0.5 s, then again), and BM_FinishAfterFxChains the same
//   runs as "after_fx" blocks. Each chain runs 20 blocks within the horizon; at 1,000 the finish's
//   last guard (10,000 blocks made meanwhile) ends it. Goal: linear, and the fades' per_run
//   within twice the blocks'.
// - BM_LongChainThenLoop: a blocking chain of 2,000 distinct "after 0.01" steps played tick by
//   tick, whose last block makes 10,000 "after 1" blocks in one loop, then the finish that runs
//   them; timed from the first step to the finish's end. BM_LongChainSave: a chain of 500 or
//   20,000 distinct "after 0.01" steps each leaving an "after 5" block pending, played to its
//   middle, then the finish of a save there (timed: the save's frame). peak_kb counts from the
//   chain's first step. Goal: what a blocking block keeps of its chain costs a constant, so both
//   grow with the blocks, not with the blocks times the chain's length.
#include "Content/ContentFixture.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include "BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<int64_t> gLiveBytes{0};
std::atomic<int64_t> gPeakBytes{0};

void* countedAlloc(size_t size) {
    void* memory = std::malloc(size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    const int64_t live = gLiveBytes += int64_t(malloc_usable_size(memory));
    int64_t peak = gPeakBytes.load(std::memory_order_relaxed);
    while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return memory;
}

void countedFree(void* memory) {
    if (!memory)
        return;
    gLiveBytes -= int64_t(malloc_usable_size(memory));
    std::free(memory);
}

// Measures the peak heap above the start of a finish.
class PeakHeap {
public:
    PeakHeap() : start_(gLiveBytes.load()) { gPeakBytes = start_; }
    int64_t bytes() const { return gPeakBytes.load() - start_; }

private:
    int64_t start_;
};

// A room "hall" with elements lamp1 ... lampN, its script and the set entered; null when it did
// not open.
HoScene* openHall(ContentFixture& fixture, int elements, const std::string& script) {
    fixture.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\n", {"data/c/scenes/hall/hall"});
    std::string scene;
    for (int i = 1; i <= std::max(elements, 1); ++i)
        scene += "O lamp" + std::to_string(i) + "\nW 20\nH 20\n";
    fixture.write("data/c/scenes/hall/hall.scene", scene);
    fixture.write("data/c/scenes/hall/hall.script", script);
    fixture.startEngine();
    HoContent& content = fixture.current();
    settleContent(content, 0);
    HoScene* hall = content.scenes().findScene("hall");
    return hall && content.scenes().activeScene() == hall ? hall : nullptr;
}

// Runs fill, then times the finish; counts the blocks run through #runs.
void timeFinishes(benchmark::State& state, HoScene& hall, const char* fill, int expectedRuns) {
    HoScriptContext& context = *hall.scriptContext();
    EValue* runs = context.findOrCreateVariable("#runs")->value;
    HoScriptFunction* filling = context.findOrCreateFunction(fill);
    int64_t ran = 0;
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // What the last finish left beyond its horizon goes (none of it is due within this
        // one's), so the fill starts from nothing.
        context.settleDelayedClosures();
        for (int i = 0; i < hall.elements().count(); ++i) {
            ESceneElement* element = hall.elements()[i].get();
            hall.discardClosure(element->fadeClosure);
            element->fadeClosure = nullptr;
            element->settleFade();
        }
        runs->setNumber(0);
        filling->call(false, nullptr);
        const PeakHeap heap;
        state.ResumeTiming();
        hall.finishPendingActions();
        state.PauseTiming();
        peak = std::max(peak, heap.bytes());
        if (int(runs->number()) != expectedRuns) {
            state.SkipWithError(("pending_finish: the finish ran " + std::to_string(int(runs->number())) +
                                 " blocks, not " + std::to_string(expectedRuns))
                                    .c_str());
            return;
        }
        ran += expectedRuns;
        state.ResumeTiming();
    }
    state.counters["runs"] = double(expectedRuns);
    state.counters["per_run"] = benchmark::Counter(double(ran), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_kb"] = double(peak) / 1024;
}

void BM_FinishPendingBlocks(benchmark::State& state) {
    const int blocks = int(state.range(0));
    ContentFixture fixture;
    HoScene* hall = openHall(fixture, 1,
                             "fun fill {\n for %i 1 #blocks {\n  math %d %i * #step\n  after_fx %d {\n"
                             "   add #runs 1\n  }\n }\n}\n");
    if (!hall) {
        state.SkipWithError("pending_finish: the hall did not open");
        return;
    }
    HoScriptContext& context = *hall->scriptContext();
    context.findOrCreateVariable("#blocks")->value->setNumber(float(blocks));
    context.findOrCreateVariable("#step")->value->setNumber(10.0f / float(blocks));
    timeFinishes(state, *hall, "fill", blocks);
}

// The looping chains: as fades of the lamps, or as after_fx blocks of the same times.
std::string loopingScript(int elements, bool fades) {
    std::string text = "fun pulse %e {\n fadeout_fx %e 0.5 {\n  add #runs 1\n  fadein_fx %e 0.5 {\n   add #runs 1\n"
                       "   call pulse %e\n  }\n }\n}\n"
                       "fun pulse_blocks {\n after_fx 0.5 {\n  add #runs 1\n  after_fx 0.5 {\n   add #runs 1\n"
                       "   call pulse_blocks\n  }\n }\n}\n";
    text += "fun fill {\n";
    for (int i = 1; i <= elements; ++i)
        text += fades ? " call pulse $lamp" + std::to_string(i) + "\n" : std::string(" call pulse_blocks\n");
    return text + "}\n";
}

// The blocks a finish runs of N chains of 20 blocks in the horizon: those it began with, and at
// most 10,000 made meanwhile.
int loopingRuns(int chains) {
    return chains + std::min(chains * 19, 10000);
}

void finishLooping(benchmark::State& state, bool fades) {
    const int chains = int(state.range(0));
    ContentFixture fixture;
    HoScene* hall = openHall(fixture, chains, loopingScript(chains, fades));
    if (!hall) {
        state.SkipWithError("pending_finish: the hall did not open");
        return;
    }
    timeFinishes(state, *hall, "fill", loopingRuns(chains));
}

void BM_FinishLoopingFades(benchmark::State& state) {
    finishLooping(state, true);
}

void BM_FinishAfterFxChains(benchmark::State& state) {
    finishLooping(state, false);
}

// Steps s1 ... s<steps>, each an "after 0.01" calling the next, and then last. With leave, each
// step also leaves an "after 5" block pending.
std::string chainScript(int steps, bool leave, const std::string& last) {
    std::string text = "fun leave {\n after 5 {\n  add #runs 1\n }\n}\n";
    for (int i = 1; i <= steps; ++i) {
        text += "fun s" + std::to_string(i) + " {\n after 0.01 {\n  add #steps 1\n";
        if (leave)
            text += "  call leave\n";
        text += i < steps ? "  call s" + std::to_string(i + 1) + "\n" : last;
        text += " }\n}\n";
    }
    return text;
}

// Ticks the set until the variable is at least value (or ticks run out); whether it got there.
bool tickUntil(HoContent& content, const EValue& variable, float value, int ticks) {
    for (int i = 0; i < ticks && variable.number() < value; ++i)
        content.tick();
    return variable.number() >= value;
}

// The hall playing a chain of steps (chainScript), with what a round reads.
struct ChainHall {
    HoScene* hall = nullptr;
    EValue* runs = nullptr;
    EValue* steps = nullptr; // the steps run
    HoScriptFunction* first = nullptr;

    // Opens the hall with the script; false, the benchmark skipped, when it did not open.
    bool open(benchmark::State& state, ContentFixture& fixture, const std::string& script) {
        hall = openHall(fixture, 1, script);
        if (!hall) {
            state.SkipWithError("pending_finish: the hall did not open");
            return false;
        }
        HoScriptContext& context = *hall->scriptContext();
        runs = context.findOrCreateVariable("#runs")->value;
        steps = context.findOrCreateVariable("#steps")->value;
        first = context.findOrCreateFunction("s1");
        return true;
    }
    // What the last round left goes, and the counts start from 0.
    void startRound() {
        hall->scriptContext()->settleDelayedClosures();
        runs->setNumber(0);
        steps->setNumber(0);
    }
};

void BM_LongChainThenLoop(benchmark::State& state) {
    const int steps = benchsmoke::size(2000, 20);
    const int blocks = int(state.range(0));
    ContentFixture fixture;
    ChainHall chain;
    if (!chain.open(state, fixture,
                    chainScript(steps, false, "  for %i 1 #blocks {\n   after 1 {\n    add #runs 1\n   }\n  }\n")))
        return;
    chain.hall->scriptContext()->findOrCreateVariable("#blocks")->value->setNumber(float(blocks));
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chain.startRound();
        const PeakHeap heap;
        state.ResumeTiming();
        chain.first->call(false, nullptr);
        const bool ended = tickUntil(fixture.current(), *chain.steps, float(steps), steps * 2);
        chain.hall->finishPendingActions();
        state.PauseTiming();
        peak = std::max(peak, heap.bytes());
        if (!ended || int(chain.runs->number()) != blocks) {
            state.SkipWithError(("pending_finish: the loop's blocks ran " + std::to_string(int(chain.runs->number())) +
                                 " times, not " + std::to_string(blocks))
                                    .c_str());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["steps"] = double(steps);
    state.counters["peak_kb"] = double(peak) / 1024;
}

void BM_LongChainSave(benchmark::State& state) {
    const int steps = int(state.range(0));
    ContentFixture fixture;
    ChainHall chain;
    if (!chain.open(state, fixture, chainScript(steps, true, "")))
        return;
    int64_t peak = 0;
    double ran = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chain.startRound();
        const PeakHeap heap;
        chain.first->call(false, nullptr);
        const bool halfway = tickUntil(fixture.current(), *chain.steps, float(steps / 2), steps);
        chain.runs->setNumber(0);
        state.ResumeTiming();
        chain.hall->finishPendingActions();
        state.PauseTiming();
        peak = std::max(peak, heap.bytes());
        ran = chain.runs->number();
        if (!halfway || ran <= 0) {
            state.SkipWithError("pending_finish: the chain did not reach its middle, or the save ran no block");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["runs"] = ran;
    state.counters["peak_kb"] = double(peak) / 1024;
}

} // namespace

void* operator new(size_t size) {
    return countedAlloc(size);
}

void* operator new[](size_t size) {
    return countedAlloc(size);
}

void operator delete(void* memory) noexcept {
    countedFree(memory);
}

void operator delete[](void* memory) noexcept {
    countedFree(memory);
}

void operator delete(void* memory, size_t) noexcept {
    countedFree(memory);
}

void operator delete[](void* memory, size_t) noexcept {
    countedFree(memory);
}

BENCHMARK(BM_FinishPendingBlocks)
    ->Arg(benchsmoke::size(1000, 10))
    ->Arg(benchsmoke::size(10000, 20))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsmoke::minTime(1.0));

BENCHMARK(BM_FinishLoopingFades)
    ->Arg(benchsmoke::size(300, 3))
    ->Arg(benchsmoke::size(1000, 6))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsmoke::minTime(1.0));

BENCHMARK(BM_FinishAfterFxChains)
    ->Arg(benchsmoke::size(300, 3))
    ->Arg(benchsmoke::size(1000, 6))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsmoke::minTime(1.0));

// Each round plays its chain first, so a few rounds make the figure.
BENCHMARK(BM_LongChainThenLoop)->Arg(benchsmoke::size(10000, 100))->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_LongChainSave)
    ->Arg(benchsmoke::size(500, 20))
    ->Arg(benchsmoke::size(20000, 60))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsmoke::size(5, 1));

BENCHMARK_MAIN();
