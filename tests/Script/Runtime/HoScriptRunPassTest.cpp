// A command that runs a context's pass from inside script (as close_all_scenes runs the closing
// close-ups' passes, or a save the scenes' passes) re-enters the engine without a function call:
// the pass counts as a level of the call depth, so a script that re-enters itself so is stopped
// with one line instead of overflowing the stack.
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

HoScriptCommandDescription gRerunRows[] = {
    {kCommandPlain, "rerun", "*", cmdRerun},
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

TEST_P(RunPassReentry, IsCountedByTheCallDepth) {
    static std::once_flag registered;
    std::call_once(registered, [] { HoScriptRegistry::registerTable(gRerunRows, -1); });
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
