// One script tick of a location whose 200 enabled tasks each carry the game's real on_click and
// on_use blocks, with an empty input record: the CPU time of the scene's script tick and the
// heap allocations it makes. Goal: median under 0.05 ms a tick, no allocation.
#include "Content/ContentFixture.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptState.h"

#include "BenchAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void BM_TaskEventsTick(benchmark::State& state) {
    ContentFixture fixture;
    std::string scene, script;
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        scene += "O e" + n + "\nW 20\nH 20\nX 1\nK 0 " + std::to_string(20 + i * 4) + "\nY 1\nK 0 100\n";
        script += "task t" + n + " $e" + n + " {\n init {\n  enable\n }\n on_click 0 {\n  print clicked\n }\n" +
                  " on_use ^key 1 {\n  complete\n }\n}\n";
    }
    fixture.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n",
                     {"data/c/scenes/hall/hall"});
    fixture.write("data/c/inventory/inventory.cfg", "key\n");
    fixture.write("data/c/scenes/hall/hall.scene", scene);
    fixture.write("data/c/scenes/hall/hall.script", script);
    fixture.startEngine();
    HoContent& content = fixture.current();
    for (int i = 0; i < 1000 && (content.transitionState != kTransitionNone || !content.scenes().activeScene()); ++i)
        content.tick();
    HoScene* hall = content.scenes().findScene("hall");
    if (!hall || content.scenes().activeScene() != hall) {
        std::fprintf(stderr, "task_events: the hall did not open\n");
        std::exit(1);
    }
    HoScriptContext& context = *hall->scriptContext();
    HoScriptState& scriptState = context.state();
    // As the content set's tick does: a busy script holds the event blocks back.
    auto tick = [&] {
        scriptState.scriptBusy = scriptState.activityCounter > 0;
        scriptState.activityCounter = 0;
        context.tick();
    };
    tick(); // the per-thread lists grow once
    content.input().record().clickElement = hall->findElement("e5");
    tick();
    content.input().record().clickElement = nullptr;
    if (fixture.printed().size() != 1) {
        std::fprintf(stderr, "task_events: a click did not run its block\n");
        std::exit(1);
    }

    long before = gAllocations.load();
    for (auto _ : state)
        tick();
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(gAllocations.load() - before) / double(state.iterations()));
}

} // namespace

BENCHMARK(BM_TaskEventsTick)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
