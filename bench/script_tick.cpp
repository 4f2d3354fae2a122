// One script tick of a scene with 200 enabled tasks of two event blocks each, and no input:
// the CPU time of the five tick steps and the heap allocations they make (counted by replacing
// operator new). The event rows here only look at an empty input record; bench/task_events runs
// the game's real blocks. Goal: median under 0.05 ms a tick, no allocation.
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"

#include "BenchAllocations.h"
#include "BenchScriptHost.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// The input record the event rows read: nothing clicked, nothing hovered.
const void* gClicked = nullptr;

void cmdEvent(HoScriptContext& context, HoScriptCommand& command) {
    if (gClicked && context.state().currentTask)
        command.runBlockParameter(context, command.parameterCount() - 1, true);
}

HoScriptCommandDescription gRows[] = {
    {kCommandTask, "task", "xvb", nullptr},
    {kCommandEvent, "on_click", "*B", cmdEvent},
    {kCommandEvent, "on_hover", "B", cmdEvent},
    {kCommandPlain, "enable", "t", nullptr},
    {kCommandPlain, "", "", nullptr},
};

void BM_ScriptTick(benchmark::State& state) {
    static bool registered = (HoScriptRegistry::registerTable(gRows, -1), true);
    (void)registered;
    bench::BenchScript script;
    HoScriptContext& context = script.context;
    bench::BenchHost& host = script.host;
    std::string text;
    for (int i = 0; i < 200; ++i) {
        std::string name = "task" + std::to_string(i);
        text += "task " + name + " {\n on_click { enable @" + name + " }\n on_hover { enable @" + name + " }\n}\n";
    }
    context.parseText(text.c_str(), context.topBlock(), "bench", false);
    context.bind();
    context.runInit();
    for (HoScriptTask* task : context.tasks())
        task->setState(kTaskEnabled);
    context.tick(); // the per-thread lists grow once

    long before = gAllocations.load();
    for (auto _ : state) {
        host.state.scriptBusy = host.state.activityCounter > 0;
        host.state.activityCounter = 0;
        context.tick();
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(gAllocations.load() - before) / double(state.iterations()));
}

} // namespace


BENCHMARK(BM_ScriptTick)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
