// The same 100,000 passes in our script language and in Lua 5.4, side by side: arithmetic with
// three operators, a one-argument call adding into a scene variable, a modulo, an array write and
// read at i mod 64, and a concatenation into a text (fixtures/workload.script and workload.lua).
// Both runs are checked to end with the same values first. Goal: ours at most 2x Lua's time.
#include "Core/Base/Values/EValue.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptVariable.h"

#include "BenchRatio.h"
#include "BenchScriptHost.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kFixtures = HO_BENCH_FIXTURES;

// What one run leaves behind, compared between the two languages.
struct Results {
    // The order of the members matters: both results() functions fill them by position.
    double total = 0, x = 0, acc = 0, last = 0;
    std::string text;
    // Compares the doubles exactly, with no tolerance, so both languages must do the same
    // arithmetic in the same order. A NaN on both sides would count as a difference.
    bool operator==(const Results&) const = default;
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// text.
std::string readFixture(const char* name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct OurScript {
    bench::BenchScript script;
    HoScriptFunction* work = nullptr;

    OurScript() {
        // The commands must be known before the text is parsed. This constructor runs several
        // times in one program, for the check and for each benchmark call.
        HoMainCommandTable::registerOnce();
        const std::string text = readFixture("workload.script");
        script.context.parseText(text.c_str(), script.context.topBlock(), "bench", false);
        script.context.bind();
        script.context.runInit();
        work = script.context.findOrCreateFunction("work");
    }
    void run() { work->call(true, nullptr); }
    EValue* variable(const char* name) { return script.context.findOrCreateVariable(name)->value; }
    Results results() {
        EValueArray* array = variable("$arr")->asArray();
        // Index 63 is the last slot that i mod 64 reaches, so at least 64 entries are needed. With
        // fewer, or no array, the result holds -1.
        EValue* last = array && array->count() > 63 ? (*array)[63].get() : nullptr;
        std::string text = variable("$t")->toText();
        return {variable("$total")->number(), variable("$x")->number(), variable("$acc")->number(),
                last ? last->number() : -1, text};
    }
};

struct OurLua {
    // The deleter closes the Lua state, and with it everything the script created.
    std::unique_ptr<lua_State, decltype(&lua_close)> state{luaL_newstate(), &lua_close};

    OurLua() {
        luaL_openlibs(state.get());
        // Running the file only defines its globals, among them the work function that run()
        // calls. On failure Lua leaves the message on top of the stack.
        if (luaL_dofile(state.get(), (kFixtures / "workload.lua").c_str()) != LUA_OK) {
            std::fprintf(stderr, "workload.lua: %s\n", lua_tostring(state.get(), -1));
            std::exit(1);
        }
    }
    void run() {
        lua_getglobal(state.get(), "work");
        // No arguments, no results and no message handler: a successful call leaves the stack as
        // it was, so repeated runs do not make it grow.
        if (lua_pcall(state.get(), 0, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "work: %s\n", lua_tostring(state.get(), -1));
            std::exit(1);
        }
    }
    // A global that is missing or not a number reads as 0. The pop restores the stack.
    double number(const char* name) {
        lua_getglobal(state.get(), name);
        double value = lua_tonumber(state.get(), -1);
        lua_pop(state.get(), 1);
        return value;
    }
    Results results() {
        lua_getglobal(state.get(), "arr");
        lua_rawgeti(state.get(), -1, 63);
        double last = lua_tonumber(state.get(), -1);
        // Takes off two values, the element and the array beneath it.
        lua_pop(state.get(), 2);
        lua_getglobal(state.get(), "t");
        // lua_tostring gives null for a value that is neither string nor number, which std::string
        // cannot take. The text is copied before the pop, after which Lua may free it.
        std::string text = lua_tostring(state.get(), -1) ? lua_tostring(state.get(), -1) : "";
        lua_pop(state.get(), 1);
        return {number("total"), number("x"), number("acc"), last, text};
    }
};

void print(const char* language, const Results& r) {
    std::fprintf(stderr, "%s: total %g x %g acc %g arr[63] %g t \"%s\"\n", language, r.total, r.x, r.acc, r.last,
                 r.text.c_str());
}

// The script is parsed and bound before the loop, so only the calls of work are timed.
void BM_Script(benchmark::State& state) {
    OurScript script;
    for (auto _ : state)
        script.run();
}

void BM_Lua(benchmark::State& state) {
    OurLua lua;
    for (auto _ : state)
        lua.run();
}

} // namespace

BENCHMARK(BM_Script)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    {
        // The inner block destroys both checked instances before any timing starts. Each is run
        // once from a fresh state, so the values are comparable.
        OurScript script;
        OurLua lua;
        script.run();
        lua.run();
        if (!(script.results() == lua.results())) {
            print("script", script.results());
            print("lua", lua.results());
            std::fprintf(stderr, "the two runs disagree\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("script / lua", "BM_Script", "BM_Lua");
    return 0;
}
