// Finishing what waits (a save in either form, a closing close-up, a place the player leaves,
// execute_immediately) runs what is pending and everything it schedules in the order it would run
// in play, up to the finish's horizon of game time: a sequence that ends there is finished. A
// clock runs up to the horizon and its next round stays pending with its time, and one plain
// line says so. execute_immediately on its own runs what its block made up to 100 rounds of a
// chain. The hud at a departure goes on ticking: its leave runs what was pending once.
#include "PendingGameFixture.h"
#include "support/TestNames.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Rounds of a loop 2 s apart: one that stops itself after 4 (a sequence that ends within the
// horizon), a clock that would go on to 1000, past it, and a block that does not schedule itself.
enum class Loop { Ends, Clock, Once };
constexpr int kClockRounds = HoScriptFinish::kMaxRounds;

std::string clockLoop(const char* function, const char* start, const char* counter, Loop loop) {
    std::string text = std::string("fun ") + function + " {\n " + start + " {\n  add " + counter + " 1\n";
    if (loop != Loop::Once)
        text += std::string("  if ") + counter + (loop == Loop::Ends ? " < 4" : " < 1000") + " {\n   call " + function +
                "\n  }\n";
    return text + " }\n}\n";
}

// The lines that tell chains a finish left pending (one per finish).
int leftLines(const std::string& log) {
    int told = 0;
    for (size_t at = 0; (at = log.find("Pending blocks: ", at)) != std::string::npos; ++at)
        told += log.compare(at, 30, "Pending blocks: keep coming") != 0;
    return told;
}

enum class Ask { Arrival, Call, Click };

struct HangRow {
    const char* what;
    PendingScripts (*scripts)(Loop loop);
    Ask ask;
    const char* closeUps;
    const char* counter;
    const char* waiting;  // the scene that keeps the next round
    int rounds[3];        // by Loop: the rounds run
    bool pending[3];      // by Loop: a round is left pending
    int lines[3];         // by Loop: the lines that tell chains left
};

// The rounds are due 2, 4 ... s after the save (the click's row: 0.03 s sooner), so a save runs
// those due within 10 s: 4 of a loop that ends, 5 of a clock. At an arrival the hud's leave runs
// its pending round once (the hud goes on ticking); the arrival's save then runs the rounds due
// within its own 10 s, as every finish does.
const HangRow kHangRows[] = {
    {"a hud clock on arrival",
     [](Loop loop) {
         static std::string hud;
         hud = clockLoop("clock", "after_fx 2", "##clock", loop) + "init {\n call clock\n}\n";
         return PendingScripts{hud.c_str()};
     },
     Ask::Arrival, "", "##clock", "hud", {4, 5, 1}, {false, true, false}, {0, 1, 0}},
    {"a room's after loop then a save",
     [](Loop loop) {
         static std::string hall;
         hall = clockLoop("tick_loop", "after 2", "##ticks", loop) + "fun go {\n call tick_loop\n call &&save_profile\n}\n";
         return PendingScripts{"", hall.c_str()};
     },
     Ask::Call, "", "##ticks", "hall", {4, 5, 1}, {false, true, false}, {0, 1, 0}},
    {"an animate_fx chain then a save",
     [](Loop loop) {
         static std::string hall;
         hall = clockLoop("spin", "animate_fx $fan 0 2 1", "##spins", loop) + "fun go {\n call spin\n call &&save_profile\n}\n";
         return PendingScripts{"", hall.c_str()};
     },
     Ask::Call, "", "##spins", "hall", {4, 5, 1}, {false, true, false}, {0, 1, 0}},
    {"a close-up's loop under the close-up whose click saves",
     [](Loop loop) {
         static std::string a;
         a = clockLoop("clock", "after_fx 2", "##clock", loop) + "fun go {\n call clock\n}\n";
         return PendingScripts{"", "", a.c_str()};
     },
     Ask::Click, "ab", "##clock", "hall_zz_a", {4, 5, 1}, {false, true, false}, {0, 1, 0}},
};

struct HangCase {
    const HangRow* row;
    Loop loop;
    bool xml;
};

class PendingSave : public ::testing::TestWithParam<HangCase> {};

// The save ends and is made, in either form: a sequence that ends ran to its end, a clock ran
// up to the horizon (told once) and its next round stays pending with its time.
TEST_P(PendingSave, RunsTheLoopToItsEndOrTheHorizon) {
    const HangCase& param = GetParam();
    const HangRow& row = *param.row;
    const int loop = static_cast<int>(param.loop);
    PendingGame game(row.scripts(param.loop), param.xml);
    ASSERT_TRUE(game.start(row.closeUps));
    const int before = game.set().saveGames().profileSaveCount();
    const float counted = game.number(row.counter);
    KLog::clear();
    if (row.ask == Ask::Arrival) {
        game.goTo("garden");
    } else if (row.ask == Ask::Click) {
        game.call("hall_zz_a", "go");
        game.clickButton();
    } else {
        game.call("hall", "go");
    }
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), before + 1) << "the save ended and was made";
    EXPECT_EQ(game.number(row.counter) - counted, row.rounds[loop]) << "rounds run";
    const std::string log = KLog::contents();
    EXPECT_EQ(leftLines(log), row.lines[loop]) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    HoScene* waiting = game.scene(row.waiting);
    bool pending = waiting->scriptContext()->delayedCount() > 0;
    for (ESceneElement* element : heldPointers(waiting->elements()))
        pending = pending || (element && element->completionClosure);
    EXPECT_EQ(pending, row.pending[loop]);
    if (waiting->scriptContext()->delayedCount() == 1 && row.ask != Ask::Arrival) {
        const int32_t delay = waiting->scriptContext()->delayedClosures()[0]->delay;
        EXPECT_GE(delay, 1200 - 5) << "its time: 2 s after the last round run";
        EXPECT_LE(delay, 1200);
    }
    // The game goes on.
    game.tick(5);
    EXPECT_EQ(game.set().transitionState, kTransitionNone);
}

std::vector<HangCase> hangCases() {
    std::vector<HangCase> cases;
    for (const HangRow& row : kHangRows)
        for (Loop loop : {Loop::Ends, Loop::Clock, Loop::Once})
            for (bool xml : {false, true})
                cases.push_back({&row, loop, xml});
    return cases;
}

std::string caseName(const char* what, const char* suffix) {
    return testNameOfRow(what) + suffix;
}

INSTANTIATE_TEST_SUITE_P(Rows, PendingSave, ::testing::ValuesIn(hangCases()), [](const auto& info) {
    const char* loop = info.param.loop == Loop::Ends ? "_ends" : info.param.loop == Loop::Clock ? "_clock" : "_control_once";
    return caseName(info.param.row->what, loop) + (info.param.xml ? "_xml" : "_binary");
});

// execute_immediately runs what its block scheduled and everything that schedules, up to the
// bound for a clock, and counts down no block pending from before.
struct ImmediateRow {
    const char* what;
    const char* go;
    float links;      // after the command
    float olderLater; // ##older three ticks later
};

const ImmediateRow kImmediateRows[] = {
    {"an older after block keeps its time",
     "fun go {\n after 0.03 {\n  add ##older 1\n }\n execute_immediately {\n  after 0.01 {\n   after 0.01 {\n"
     "    after 0.01 {\n     add ##links 1\n    }\n   }\n  }\n }\n}\n",
     1, 1},
    {"control: the after block made after the command",
     "fun go {\n execute_immediately {\n  after 0.01 {\n   after 0.01 {\n    after 0.01 {\n     add ##links 1\n"
     "    }\n   }\n  }\n }\n after 0.03 {\n  add ##older 1\n }\n}\n",
     1, 1},
    {"a block that schedules itself runs to its end",
     "fun chain {\n after 0.01 {\n  add ##links 1\n  if ##links < 50 {\n   call chain\n  }\n }\n}\n"
     "fun go {\n execute_immediately {\n  call chain\n }\n}\n",
     50, 0},
    {"a clock runs up to the bound",
     "fun chain {\n after 0.01 {\n  add ##links 1\n  if ##links < 1000 {\n   call chain\n  }\n }\n}\n"
     "fun go {\n execute_immediately {\n  call chain\n }\n}\n",
     kClockRounds, 0},
    {"control: a block that does not reschedule itself",
     "fun chain {\n after 0.01 {\n  add ##links 1\n }\n}\nfun go {\n execute_immediately {\n  call chain\n }\n}\n", 1, 0},
};

class ExecuteImmediately : public ::testing::TestWithParam<ImmediateRow> {};

TEST_P(ExecuteImmediately, RunsWhatItsBlockScheduledOnly) {
    PendingScripts scripts;
    scripts.hall = GetParam().go;
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(""));
    KLog::clear();
    game.call("hall", "go");
    EXPECT_EQ(game.number("##links"), GetParam().links);
    EXPECT_EQ(leftLines(KLog::contents()), GetParam().links == kClockRounds ? 1 : 0) << KLog::contents();
    EXPECT_EQ(game.number("##older"), 0) << "no older block runs inside the command";
    game.tick(3);
    EXPECT_EQ(game.number("##older"), GetParam().olderLater) << "an older block runs in its own time";
}

INSTANTIATE_TEST_SUITE_P(Rows, ExecuteImmediately, ::testing::ValuesIn(kImmediateRows),
                         [](const auto& info) { return caseName(info.param.what, ""); });

// A close-up closed, or a room left, while a loop runs in it: its closing or leave runs the loop
// to its end, or a clock up to the horizon (5 rounds 2 s apart). The clock's next round goes with
// the scene that stops ticking, and the line says it was dropped, so the arrival's save, which
// the room still decides, moves the clock no further.
TEST(PendingClose, AClosingCloseUpOrALeftRoomRunsItsLoopToTheEnd) {
    for (bool leave : {false, true}) {
        for (Loop loop : {Loop::Ends, Loop::Clock, Loop::Once}) {
            SCOPED_TRACE(std::string(leave ? "a room left" : "a close-up closed") +
                         (loop == Loop::Ends ? ", a loop that ends" : loop == Loop::Clock ? ", a clock" : ", control: once"));
            static std::string script;
            script = clockLoop("clock", "after_fx 2", "##clock", loop) +
                     (leave ? "fun go {\n call clock\n goto garden\n}\n" : "fun go {\n call clock\n close hall_zz_a\n}\n");
            PendingScripts scripts;
            (leave ? scripts.hall : scripts.a) = script.c_str();
            PendingGame game(scripts, false);
            ASSERT_TRUE(game.start(leave ? "" : "a"));
            KLog::clear();
            game.call(leave ? "hall" : "hall_zz_a", "go");
            game.tick(20);
            settleContent(game.set());
            EXPECT_EQ(game.number("##clock"), loop == Loop::Ends ? 4 : loop == Loop::Clock ? 5 : 1);
            const std::string log = KLog::contents();
            EXPECT_EQ(leftLines(log), loop == Loop::Clock ? 1 : 0) << log;
            EXPECT_EQ(log.find("Pending blocks: 1 block(s) dropped") != std::string::npos, loop == Loop::Clock) << log;
            EXPECT_EQ(log.find("left for later"), std::string::npos) << log;
            EXPECT_EQ(log.find("rror"), std::string::npos) << log;
            EXPECT_EQ(game.scene(leave ? "hall" : "hall_zz_a")->scriptContext()->delayedCount(), 0);
        }
    }
}

// The window closed 50 ms into a fade-out whose leaving scene's "on leave" saves: the save the
// window's close asked for is the one made; the leave's own is told and refused.
TEST(PendingClose, ASaveInsideTheSaveOfAFadeOutStartsNoOther) {
    for (bool leaveSaves : {true, false}) {
        SCOPED_TRACE(leaveSaves ? "on leave saves" : "control: on leave prints");
        PendingScripts scripts;
        scripts.hall = leaveSaves ? "on leave {\n call &&save_profile\n}\n" : "on leave {\n print left\n}\n";
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(""));
        const int before = game.set().saveGames().profileSaveCount();
        KLog::clear();
        game.set().transition().gotoScene(game.scene("garden"), nullptr);
        game.tick(5);
        ASSERT_EQ(game.set().transitionState, kTransitionFadeOut);
        game.closeWindow();
        EXPECT_EQ(game.set().saveGames().profileSaveCount(), before + 1);
        const std::string log = KLog::contents();
        EXPECT_EQ(log.find("Call depth"), std::string::npos) << log;
        size_t told = 0;
        for (size_t at = 0; (at = log.find("a save was asked while one is being made", at)) != std::string::npos; ++at)
            ++told;
        EXPECT_EQ(told, leaveSaves ? 1u : 0u);
    }
}

// A save's walk over the open close-ups' pending blocks (a, b and c open, c in front; the hud
// holds one too): each close-up open when a pass began is reached once, in list order, whatever
// the block run opens, closes or brings to the front; the hud's comes after them.
struct WalkRow {
    const char* what;
    const char* opened; // the close-ups open before
    const char* aBlock; // a's block, after it prints "a"
    const char* printed;
    const char* open; // the close-ups open afterwards
};

const WalkRow kWalkRows[] = {
    {"a block brings its own close-up to the front", "abc", "open hall_zz_a", "a b hud", "b c a"},
    {"a block closes the next close-up", "abc", "close hall_zz_b", "a b hud", "a c"},
    // execute_immediately takes from the list the save's finish is walking, which then reads it
    // again and still finds what the block scheduled after.
    {"a block runs execute_immediately", "abc",
     "execute_immediately {\n   after 1 {\n    print now\n   }\n  }\n  after 5 {\n   print later\n  }", "a now later b hud",
     "a b c"},
    {"a block opens another close-up", "ab", "open hall_zz_c", "b a hud", "a b c"}, // b decides: first
    {"control: a block that prints only", "abc", "print done", "a done b hud", "a b c"},
};

class SaveWalk : public ::testing::TestWithParam<WalkRow> {};

TEST_P(SaveWalk, EachOpenCloseUpsBlocksRunOnceInOrder) {
    static std::string a;
    a = std::string("fun go {\n after 1 {\n  print a\n  ") + GetParam().aBlock + "\n }\n}\n";
    PendingScripts scripts;
    scripts.a = a.c_str();
    scripts.b = "fun go {\n after 1 {\n  print b\n }\n}\n";
    scripts.hall = "fun save {\n call &&save_profile\n}\n";
    scripts.hud = "fun go {\n after_fx 1 {\n  print hud\n }\n}\n";
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(GetParam().opened));
    for (const char* scene : {"hall_zz_a", "hall_zz_b", "hud"})
        game.call(scene, "go");
    game.printed();
    game.call("hall", "save");
    std::string printed;
    for (const std::string& line : game.printed())
        printed += (printed.empty() ? "" : " ") + line;
    EXPECT_EQ(printed, GetParam().printed);
    game.tick(30);
    std::string open;
    for (const auto* list : {&game.set().miniScenes().bottom(), &game.set().miniScenes().top()})
        for (const auto& record : *list)
            if (record->scene)
                open += (open.empty() ? "" : " ") + std::string(1, record->scene->fullName[std::strlen(record->scene->fullName) - 1]);
    EXPECT_EQ(open, GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveWalk, ::testing::ValuesIn(kWalkRows),
                         [](const auto& info) { return caseName(info.param.what, ""); });

// A lever's door opens in three steps, written as a function that calls itself or as nested
// blocks; each way of finishing what waits, in either save form, finishes the steps: the door is
// open (after a relaunch and Continue where the finish is a save).
enum class DoorFinish { WindowClose, Close, Departure, Immediately };

struct DoorRow {
    const char* what;
    DoorFinish finish;
    bool xml;
    bool selfCalling;
};

const DoorRow kDoorRows[] = {
    {"a binary save then Continue", DoorFinish::WindowClose, false, true},
    {"control: a binary save of nested blocks", DoorFinish::WindowClose, false, false},
    {"an XML save then Continue", DoorFinish::WindowClose, true, true},
    {"an XML save of nested blocks", DoorFinish::WindowClose, true, false},
    {"its close-up closes", DoorFinish::Close, false, true},
    {"control: its close-up closes, nested blocks", DoorFinish::Close, false, false},
    {"the room is left", DoorFinish::Departure, false, true},
    {"control: the room is left, nested blocks", DoorFinish::Departure, false, false},
    {"execute_immediately", DoorFinish::Immediately, false, true},
    {"control: execute_immediately, nested blocks", DoorFinish::Immediately, false, false},
};

std::string doorSteps(const char* timer, bool selfCalling) {
    const std::string t = timer;
    if (selfCalling)
        return "fun door_steps {\n " + t + " {\n  add ##step 1\n  if ##step < 3 {\n   call door_steps\n  } else {\n"
               "   set ##door_open 1\n  }\n }\n}\n";
    return "fun door_steps {\n " + t + " {\n  add ##step 1\n  " + t + " {\n   add ##step 1\n   " + t +
           " {\n    add ##step 1\n    set ##door_open 1\n   }\n  }\n }\n}\n";
}

class DoorSteps : public ::testing::TestWithParam<DoorRow> {};

TEST_P(DoorSteps, TheSequenceRunsToItsEnd) {
    const DoorRow& row = GetParam();
    static std::string script;
    PendingScripts scripts;
    switch (row.finish) {
    case DoorFinish::WindowClose:
        script = doorSteps("after 0.5", row.selfCalling) + "fun go {\n set ##step 0\n call door_steps\n}\n";
        scripts.hall = script.c_str();
        break;
    case DoorFinish::Close:
        script = doorSteps("after_fx 0.5", row.selfCalling) +
                 "fun go {\n set ##step 0\n call door_steps\n after_fx 0.1 {\n  close hall_zz_a\n }\n}\n";
        scripts.a = script.c_str();
        break;
    case DoorFinish::Departure:
        script = doorSteps("after_fx 2", row.selfCalling) +
                 "fun go {\n set ##step 0\n call door_steps\n after_fx 0.1 {\n  goto garden\n }\n}\n";
        scripts.hall = script.c_str();
        break;
    case DoorFinish::Immediately:
        script = doorSteps("after 0.5", row.selfCalling) +
                 "fun go {\n set ##step 0\n execute_immediately {\n  call door_steps\n }\n}\n";
        scripts.hall = script.c_str();
        break;
    }
    PendingGame game(scripts, row.xml);
    ASSERT_TRUE(game.start(row.finish == DoorFinish::Close ? "a" : ""));
    KLog::clear();
    game.call(row.finish == DoorFinish::Close ? "hall_zz_a" : "hall", "go");
    if (row.finish == DoorFinish::WindowClose) {
        game.tick(10);
        game.closeWindow();
        ASSERT_TRUE(game.continueGame());
    } else if (row.finish == DoorFinish::Close) {
        game.tick(300);
    } else if (row.finish == DoorFinish::Departure) {
        game.tick(20);
        settleContent(game.set());
        game.tick(800);
    }
    EXPECT_EQ(game.number("##step"), 3);
    EXPECT_EQ(game.number("##door_open"), 1);
    EXPECT_EQ(leftLines(KLog::contents()), 0) << KLog::contents();
}

INSTANTIATE_TEST_SUITE_P(Rows, DoorSteps, ::testing::ValuesIn(kDoorRows),
                         [](const auto& info) { return caseName(info.param.what, ""); });

// A task completes (##progress 7) in a lazily loading set while a sparkle (after_fx, not
// blocking) waits: the deferred save at the next quiet tick finishes the sparkle first. What the
// sparkle's block does may make the game not quiet; the save is then made later, never dropped,
// and a save the block forces is made: after a relaunch and Continue the progress is there.
struct RefusedRow {
    const char* what;
    const char* sparkle; // the sparkle's block
    float progress;      // after Continue
};

const char* const kBlink = "fun blink {\n after 0.2 {\n  add ##blinks 1\n  if ##blinks < 4 {\n   call blink\n  }\n }\n}\n";

const RefusedRow kRefusedRows[] = {
    {"a blink of four blocking rounds", "  call blink\n", 7},
    {"save_profile then a blink", "  set ##progress 8\n  call &&save_profile\n  call blink\n", 8},
    {"a close-up opened", "  open hall_zz_a\n", 7},
    {"save_profile then a close-up opened", "  set ##progress 8\n  call &&save_profile\n  open hall_zz_a\n", 8},
    {"control: a sparkle that prints", "  print sparkle\n", 7},
};

class RefusedSave : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedSave, IsMadeLaterNeverDropped) {
    static std::string hall;
    hall = std::string("task light $fan {\n on_click 0 { }\n}\ninit {\n enable @light\n}\n") + kBlink +
           "fun go {\n after_fx 2 {\n" + GetParam().sparkle + " }\n set ##progress 7\n complete @light\n}\n";
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, false, true);
    ASSERT_TRUE(game.start(""));
    game.call("hall", "go");
    game.tick(300);
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##progress"), GetParam().progress);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedSave, ::testing::ValuesIn(kRefusedRows),
                         [](const auto& info) { return caseName(info.param.what, ""); });

} // namespace
