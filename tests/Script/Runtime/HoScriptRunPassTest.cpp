// A command that runs a context's pass from inside script (as close_all_scenes runs the closing
// close-ups' passes, or a save the scenes' passes) re-enters the engine without a function call:
// the pass counts as a level of the call depth, so a script that re-enters itself so is stopped
// with one line instead of overflowing the stack. Inside a pass of the same context (a click
// that closes its close-up and saves), only the blocks of the signals raised meanwhile run.
#include "ScriptHostFixture.h"

#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptRegistry.h"

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>

using namespace scripttest;
using Lines = std::vector<std::string>;

namespace {

int gReentries = 0;

// "rerun n": while fewer than n passes were started so, runs its context's pass again, from
// inside the pass.
void cmdRerun(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* limit = context.resolveValue(&command.parameters[0], kResolveRead);
    if (gReentries >= static_cast<int>(EValue::readNumber(limit)))
        return;
    ++gReentries;
    context.run();
}

// "fire_raised": the signals raised since the signal step fire now, as a save fires those of the
// close a click of the closing scene asked.
void cmdFireRaised(HoScriptContext& context, HoScriptCommand&) {
    context.runRaisedSignals();
}

HoScriptCommandDescription gRerunRows[] = {
    {kCommandPlain, "rerun", "*", cmdRerun},
    {kCommandPlain, "fire_raised", "", cmdFireRaised},
    {kCommandPlain, "", "", nullptr},
};

struct RerunRow {
    const char* what;
    int asked;       // the passes "rerun" may start
    int reentries;   // the passes it started
    Lines errors;
};

const RerunRow kRerunRows[] = {
    // Past the limit the pass is refused, once; the script's own bound is never reached.
    {"deeper than the limit", 400, 200, {"Error: Call depth limit reached: run pass"}},
    {"control within the limit", 150, 150, {}},
};

class RunPassReentry : public ::testing::TestWithParam<RerunRow> {};

void PrintTo(const RerunRow& row, std::ostream* out) {
    *out << row.what;
}

} // namespace

void registerRerunRows() {
    static std::once_flag registered;
    std::call_once(registered, [] { HoScriptRegistry::registerTable(gRerunRows, -1); });
}

TEST_P(RunPassReentry, IsCountedByTheCallDepth) {
    registerRerunRows();
    FakeHost host;
    HoScriptContext* context = host.addScene("room1", "data/scenes/room1", kSceneGameplay);
    context->parseText(("on go {\n rerun " + std::to_string(GetParam().asked) + "\n}\n").c_str(), context->topBlock(),
                       "room1", false);
    context->bind();
    context->runInit();
    gReentries = 0;
    context->findOrCreateSignal("go")->pending = 1;
    host.tick();
    EXPECT_EQ(gReentries, GetParam().reentries);
    EXPECT_EQ(host.takeErrors(), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(Rows, RunPassReentry, ::testing::ValuesIn(kRerunRows),
                         [](const auto& info) { return std::to_string(info.param.asked); });

// The click raises a signal and fires it from inside the pass: its "wait" and "on" blocks run
// there, once; the pass's other statements and the blocks of the signals that fired in this tick
// do not run again,
// and those after the click in the pass still fire; the click goes on under its own task.
TEST(RaisedSignals, FireInsideThePassWithoutRunningItAgain) {
    registerRerunRows();
    FakeHost host;
    HoScriptContext* context = host.addScene("room1", "data/scenes/room1", kSceneGameplay);
    context->parseText("init {\n enable @lever\n enable @other\n wait raised {\n  record waited\n }\n}\n"
                       "on early {\n record early\n}\n"
                       "task lever {\n on_click {\n  signal raised\n  fire_raised\n  record clicked\n  complete\n }\n}\n"
                       "action other {\n on_click {\n  record other\n }\n}\n"
                       "on raised {\n record raised\n}\n"
                       "on late {\n record late\n}\n",
                       context->topBlock(), "room1", false);
    context->bind();
    context->runInit();
    recorded.clear();
    for (const char* name : {"early", "late"})
        context->findOrCreateSignal(name)->pending = 1;
    clicks = 1;
    host.tick();
    clicks = 0;
    EXPECT_EQ(recorded, (Lines{"early", "waited", "raised", "clicked", "other", "late"}));
    EXPECT_EQ(context->findOrCreateTask("lever")->state, kTaskSettled) << "completed under its own task";
    recorded.clear();
    host.tick();
    EXPECT_EQ(recorded, Lines{});
    EXPECT_EQ(host.takeErrors(), Lines{});
}
