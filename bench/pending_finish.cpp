// A save's finish of what waits (HoScene::finishPendingActions) over a room holding 1,000 or
// 10,000 pending "after_fx" blocks with distinct delays, each adding 1 when it runs: the CPU
// time of the finish, and per_block, its time divided by the blocks it ran. Goal: linear in the
// blocks (per_block about the same at both sizes), no slower than the previous main's.
#include "Content/ContentFixture.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include "BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void BM_FinishPendingBlocks(benchmark::State& state) {
    const int blocks = int(state.range(0));
    ContentFixture fixture;
    fixture.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\n", {"data/c/scenes/hall/hall"});
    fixture.write("data/c/scenes/hall/hall.scene", "O lamp\nW 20\nH 20\n");
    fixture.write("data/c/scenes/hall/hall.script",
                  "fun fill {\n for %i 1 #blocks {\n  after_fx %i {\n   add #done 1\n  }\n }\n}\n");
    fixture.startEngine();
    HoContent& content = fixture.current();
    settleContent(content, 0);
    HoScene* hall = content.scenes().findScene("hall");
    if (!hall || content.scenes().activeScene() != hall) {
        state.SkipWithError("pending_finish: the hall did not open");
        return;
    }
    HoScriptContext& context = *hall->scriptContext();
    context.findOrCreateVariable("#blocks")->value->setNumber(float(blocks));
    EValue* done = context.findOrCreateVariable("#done")->value;
    HoScriptFunction* fill = context.findOrCreateFunction("fill");
    int64_t ran = 0;
    for (auto _ : state) {
        state.PauseTiming();
        done->setNumber(0);
        fill->call(false, nullptr);
        state.ResumeTiming();
        hall->finishPendingActions();
        state.PauseTiming();
        if (int(done->number()) != blocks || context.delayedCount() != 0) {
            state.SkipWithError("pending_finish: a finish left blocks unrun");
            return;
        }
        ran += blocks;
        state.ResumeTiming();
    }
    state.counters["per_block"] = benchmark::Counter(double(ran), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_FinishPendingBlocks)
    ->Arg(benchsmoke::size(1000, 10))
    ->Arg(benchsmoke::size(10000, 20))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsmoke::minTime(1.0));

BENCHMARK_MAIN();
