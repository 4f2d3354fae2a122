// A departure waits for what holds the game (a blocking "after" sequence) to end, but never for
// an endless loop of blocking blocks: a chain in which a statement comes round again, however
// many statements the loop holds (a clock in one function, a ring of functions, nested steps that
// call the first, a signal whose block raises it again), is told once at its line once it has
// held the game for HoBlockingChain::kLongestHold, and from then on holds nothing, so the goto
// asked meanwhile (by a click or a timer, to a place or to another set) arrives and the save after
// a task is made. A sequence that ends within that time (a 15 s or a 25 s crane) is held to its
// end with nothing told, and so is each part of a longer one split as the loop's line says; a save
// in the middle of a loop does not reset the time it held. A block a finish left ahead holds the
// game until it runs, as in play. A wait the player rings again and again is no loop.
#include "ChapterGameFixture.h"
#include "PendingGameFixture.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoBlockingChain.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kHeld = static_cast<int>(HoBlockingChain::kLongestHold);
// The fades out and in (0.5 s each) and the timer's 0.3 s, with some room.
constexpr int kWay = 150;

// A ring of functions, pending then r1 .. r(n-1), each "after 0.1" calling the next.
std::string ring(int functions) {
    std::string script;
    for (int i = 0; i < functions; ++i) {
        const std::string name = i == 0 ? "pending" : "r" + std::to_string(i);
        const std::string next = i + 1 == functions ? "pending" : "r" + std::to_string(i + 1);
        script += "fun " + name + " {\n after 0.1 {\n  add ##clock 1\n  call " + next + "\n }\n}\n";
    }
    return script;
}

// Steps of "after <seconds>" nested in one function; the innermost runs last.
std::string nested(int steps, const char* seconds, const std::string& last) {
    std::string script = "fun pending {\n";
    for (int i = 0; i < steps; ++i)
        script += std::string(" after ") + seconds + " {\n  add ##crane 1\n";
    script += last;
    for (int i = 0; i < steps; ++i)
        script += " }\n";
    return script + "}\n";
}

// A crane of that many 0.5 s steps through one self-calling function.
std::string crane(int steps) {
    return "fun pending {\n after 0.5 {\n  add ##crane 1\n  if ##crane < " + std::to_string(steps) +
           " {\n   call pending\n  }\n }\n}\n";
}

const std::string kBlockingClock = "fun pending {\n after 0.05 {\n  add ##clock 1\n  call pending\n }\n}\n";
const std::string kFxClock = "fun pending {\n after_fx 0.05 {\n  add ##clock 1\n  call pending\n }\n}\n";
const std::string kRing4 = ring(4);
const std::string kRing5 = ring(5);
const std::string kRing8 = ring(8);
const std::string kNestedLoop = nested(5, "0.2", "  call pending\n");
const std::string kSignalLoop = "on stick {\n after 0.1 {\n  add ##clock 1\n  signal stick\n }\n}\n"
                                "fun pending {\n signal stick\n}\n";
// A wait whose block raises its signal and waits again.
const std::string kWaitLoop = "fun pending {\n signal beat 0.1\n wait beat {\n  add ##clock 1\n  call pending\n }\n}\n";
const std::string kCrane15 = crane(30);
const std::string kCrane25 = crane(50);
const std::string kNestedCrane15 = nested(30, "0.5", "");
const std::string kNestedCrane25 = nested(50, "0.5", "");
const std::string kLever = crane(3);
const std::string kLongBlock = "fun pending {\n after 5 {\n  add ##done 1\n }\n}\n";
// Two blocks that schedule each other, and a lever whose steps come after a long wait.
const std::string kTwoBlockClock = "fun pending {\n after 0.05 {\n  add ##clock 1\n  after 0.05 {\n   call pending\n"
                                   "  }\n }\n}\n";
// A 40 s crane of 80 steps of 0.5 s through one function, in one part; and split as the loop's
// line says, part two started from an "after_fx" block, which begins a chain of its own.
const std::string kCrane40 = crane(80);
const std::string kSplitCrane40 =
    "fun pending {\n after 0.5 {\n  add ##crane 1\n  if ##crane == 40 {\n   after_fx 0 {\n"
    "    call pending\n   }\n  }\n  if ##crane < 80 {\n   if ##crane <> 40 {\n"
    "    call pending\n   }\n  }\n }\n}\n";
const std::string kLateLever = "fun pending {\n after 11 {\n  call lever\n }\n}\nfun lever {\n after 0.5 {\n"
                               "  add ##step 1\n  if ##step < 3 {\n   call lever\n  }\n }\n}\n";

// Blocking work (0.5 s each way) whose blocks start the next: a fade out and in, a highlight on
// and off, an animation; a ring when the last block calls the first, a sequence of that many
// rounds otherwise. Every scene of the fixtures has a BACKGROUND.
std::string workLoop(const char* there, const char* back, int rounds = 0) {
    const std::string next = rounds ? "  if ##crane < " + std::to_string(rounds) + " {\n   call pending\n  }\n"
                                    : "  call pending\n";
    return std::string("fun pending {\n ") + there + " {\n " + back + " {\n  add ##crane 1\n" + next + " }\n }\n}\n";
}

const std::string kFadeRing = workLoop("fadeout $BACKGROUND 0.5", "fadein $BACKGROUND 0.5");
const std::string kHoverRing = workLoop("effect_hoverin $BACKGROUND 0.5 1", "effect_hoverout $BACKGROUND 0.5 0");
const std::string kAnimationRing = workLoop("animate $BACKGROUND 0.01 0.5 1", "animate $BACKGROUND 0.5 0.01 1");
const std::string kFadeSequence = workLoop("fadeout $BACKGROUND 0.5", "fadein $BACKGROUND 0.5", 10);
// A blocking clock that starts a fade without a block at each step: once the clock is let go,
// the fades it starts hold nothing either.
const std::string kFadingClock = "fun pending {\n after 0.05 {\n  fadeout $BACKGROUND 0.5\n  call pending\n }\n}\n";

int clockLines(const std::string& log) {
    int told = 0;
    for (size_t at = 0; (at = log.find("taken for an endless loop", at)) != std::string::npos; ++at)
        ++told;
    return told;
}

// --- A departure asked while the loop or the sequence runs. --------------------------------

// How the player leaves works for room2, or the game for the title.
enum class Leave { Click, Timer, Title };

struct DepartureRow {
    const char* what;
    const std::string* pending; // works' "pending", called before the player leaves
    Leave leave;
    bool ahead;     // the pending block is taken for one a finish left ahead
    int minFrames;  // from the click or the call to the arrival
    int maxFrames;
    int told;       // lines telling a loop
    int crane;      // ##crane at the arrival: the sequence ended (0: not looked at)
};

// A loop is let go after kHeld: the timer's goto and the title's arrive then, the player's
// clicks (every half second) at the latest then.
constexpr int kLetGoFrom = kHeld - kWay;
constexpr int kLetGoBy = kHeld + kWay;

const DepartureRow kDepartureRows[] = {
    {"a blocking clock then the door clicked", &kBlockingClock, Leave::Click, false, 0, kLetGoBy, 1, 0},
    {"control: an after_fx clock then the door clicked", &kFxClock, Leave::Click, false, 0, kWay, 0, 0},
    {"a blocking clock then a timer goes to room2", &kBlockingClock, Leave::Timer, false, kLetGoFrom, kLetGoBy, 1, 0},
    {"control: an after_fx clock then a timer goes to room2", &kFxClock, Leave::Timer, false, 0, kWay, 0, 0},
    {"a blocking clock then a timer goes to the title", &kBlockingClock, Leave::Title, false, kLetGoFrom, kLetGoBy, 1,
     0},
    {"control: an after_fx clock then a timer goes to the title", &kFxClock, Leave::Title, false, 0, kWay, 0, 0},
    {"a blocking clock of two blocks in turn then a timer goes", &kTwoBlockClock, Leave::Timer, false, kLetGoFrom,
     kLetGoBy, 1, 0},
    {"a ring of four functions then a timer goes", &kRing4, Leave::Timer, false, kLetGoFrom, kLetGoBy, 1, 0},
    // Loops of five statements or more.
    {"a ring of five functions then the door clicked", &kRing5, Leave::Click, false, 0, kLetGoBy, 1, 0},
    {"a ring of five functions then a timer goes to room2", &kRing5, Leave::Timer, false, kLetGoFrom, kLetGoBy, 1, 0},
    {"a ring of five functions then a timer goes to the title", &kRing5, Leave::Title, false, kLetGoFrom, kLetGoBy, 1,
     0},
    {"a ring of eight functions then the door clicked", &kRing8, Leave::Click, false, 0, kLetGoBy, 1, 0},
    {"a ring of eight functions then a timer goes to room2", &kRing8, Leave::Timer, false, kLetGoFrom, kLetGoBy, 1, 0},
    {"a ring of eight functions then a timer goes to the title", &kRing8, Leave::Title, false, kLetGoFrom, kLetGoBy, 1,
     0},
    {"five nested steps calling the first then the door clicked", &kNestedLoop, Leave::Click, false, 0, kLetGoBy, 1, 0},
    {"five nested steps calling the first then a timer goes to room2", &kNestedLoop, Leave::Timer, false, kLetGoFrom,
     kLetGoBy, 1, 0},
    {"five nested steps calling the first then a timer goes to the title", &kNestedLoop, Leave::Title, false,
     kLetGoFrom, kLetGoBy, 1, 0},
    {"a signal whose block raises it again then the door clicked", &kSignalLoop, Leave::Click, false, 0, kLetGoBy, 1,
     0},
    {"a signal whose block raises it again then a timer goes to room2", &kSignalLoop, Leave::Timer, false, kLetGoFrom,
     kLetGoBy, 1, 0},
    {"a signal whose block raises it again then a timer goes to the title", &kSignalLoop, Leave::Title, false,
     kLetGoFrom, kLetGoBy, 1, 0},
    // Sequences that end are held to their end, whatever their length up to kHeld or their form,
    // and whatever held the game before them.
    {"control: a blocking lever of three steps then a timer goes", &kLever, Leave::Timer, false, 150 + 50, 150 + kWay,
     0, 3},
    {"control: a blocking lever after an 11 s wait then a timer goes", &kLateLever, Leave::Timer, false, 1250,
     1250 + kWay, 0, 0},
    {"control: a 15 s crane through one function then a timer goes", &kCrane15, Leave::Timer, false, 1500, 1500 + kWay,
     0, 30},
    {"control: a 15 s crane through one function then the door clicked", &kCrane15, Leave::Click, false, 1500,
     1500 + kWay, 0, 30},
    {"control: a 25 s crane through one function then a timer goes", &kCrane25, Leave::Timer, false, 2500, 2500 + kWay,
     0, 50},
    {"control: a 15 s crane of nested blocks then a timer goes", &kNestedCrane15, Leave::Timer, false, 1500,
     1500 + kWay, 0, 30},
    {"control: a 25 s crane of nested blocks then a timer goes", &kNestedCrane25, Leave::Timer, false, 2500,
     2500 + kWay, 0, 50},
    // Loops through the blocks of blocking work, and a sequence of it that ends.
    {"a fade ring then the door clicked", &kFadeRing, Leave::Click, false, 0, kLetGoBy, 1, 0},
    {"a fade ring then a timer goes to room2", &kFadeRing, Leave::Timer, false, kLetGoFrom, kLetGoBy, 1, 0},
    {"a fade ring then a timer goes to the title", &kFadeRing, Leave::Title, false, kLetGoFrom, kLetGoBy, 1, 0},
    {"a highlight ring then a timer goes to room2", &kHoverRing, Leave::Timer, false, kLetGoFrom, kLetGoBy, 1, 0},
    {"an animation ring then a timer goes to room2", &kAnimationRing, Leave::Timer, false, kLetGoFrom, kLetGoBy, 1, 0},
    {"a blocking clock that fades at each step then a timer goes", &kFadingClock, Leave::Timer, false, kLetGoFrom,
     kLetGoBy, 1, 0},
    {"control: ten fades out and in then a timer goes", &kFadeSequence, Leave::Timer, false, 1000, 1000 + kWay, 0, 10},
    {"control: ten fades out and in then the door clicked", &kFadeSequence, Leave::Click, false, 1000, 1000 + kWay, 0,
     10},
    // A sequence longer than kHeld: in one part it is told and let go kHeld in; split as the
    // loop's line says, each part is held to its end and nothing is told.
    {"a 40 s crane in one part then a timer goes", &kCrane40, Leave::Timer, false, kLetGoFrom, kLetGoBy, 1, 0},
    {"control: a 40 s crane in two parts then a timer goes", &kSplitCrane40, Leave::Timer, false, 4000, 4000 + kWay, 0,
     80},
    {"a block a finish left ahead then a timer goes", &kLongBlock, Leave::Timer, true, 500, 500 + kWay, 0, 0},
    {"control: the same block in play holds the departure", &kLongBlock, Leave::Timer, false, 500, 500 + kWay, 0, 0},
};

class Departure : public ::testing::TestWithParam<DepartureRow> {};

TEST_P(Departure, ArrivesAndTellsALoopOnce) {
    const DepartureRow& row = GetParam();
    const std::string works =
        *row.pending + "action go $door {\n init {\n  enable\n }\n on_click 0 {\n  print works clicked\n  goto room2\n }\n}\n"
                       "fun leave {\n after_fx 0.3 {\n  goto room2\n }\n}\n"
                       "fun title {\n after_fx 0.3 {\n  goto start main\n }\n}\n";
    ChapterScripts scripts;
    scripts.works = works.c_str();
    ChapterGame game(scripts, false);
    ASSERT_TRUE(game.start());
    KLog::clear();
    game.call("works", "pending");
    if (row.ahead)
        for (HoScriptClosure* closure : game.scene("works")->scriptContext()->delayedClosures())
            closure->ahead = true;
    game.frames(10);
    int frames = 0;
    if (row.leave == Leave::Click) {
        // The player clicks the door every half second until it answers: a click while "after"
        // holds the game is not the door's.
        for (int i = 0; i < kLetGoBy / 50 + 2 && game.framesUntil("works clicked", 0) < 0; ++i) {
            game.click(100, 100);
            game.frames(47);
            frames += 50;
        }
        frames -= 50;
    } else {
        game.call("works", row.leave == Leave::Title ? "title" : "leave");
    }
    const int arrival = game.framesUntil(row.leave == Leave::Title ? "start entered" : "room2 entered", row.maxFrames + kWay);
    ASSERT_GE(arrival, 0) << "arrived";
    EXPECT_GE(frames + arrival, row.minFrames);
    EXPECT_LE(frames + arrival, row.maxFrames);
    EXPECT_EQ(clockLines(KLog::contents()), row.told) << KLog::contents();
    if (row.leave == Leave::Title) {
        EXPECT_STREQ(game.set().name, "main");
        return;
    }
    if (row.crane) {
        EXPECT_EQ(game.number("##crane"), row.crane) << "the sequence ended before the departure";
    }
    // The clicks are room2's now.
    game.frames(5);
    game.click(100, 100);
    game.frames(2);
    EXPECT_GE(game.framesUntil("room2 clicked", 0), 0);
    EXPECT_LT(game.framesUntil("works clicked", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, Departure, ::testing::ValuesIn(kDepartureRows),
                         [](const auto& info) { return testNameOfRow(info.param.what); });

// --- The save after a task, made once the game is quiet; no cleanup saves. -----------------

struct QuietSaveRow {
    const char* what;
    const std::string* pending;
    int minTicks; // from the task's completion to the save
    int maxTicks;
    int told;
};

const QuietSaveRow kQuietSaveRows[] = {
    {"a ring of five functions", &kRing5, kHeld - 100, kHeld + 50, 1},
    {"a ring of eight functions", &kRing8, kHeld - 100, kHeld + 50, 1},
    {"five nested steps calling the first", &kNestedLoop, kHeld - 100, kHeld + 50, 1},
    {"a signal whose block raises it again", &kSignalLoop, kHeld - 100, kHeld + 50, 1},
    {"a wait that raises its signal again", &kWaitLoop, kHeld - 100, kHeld + 50, 1},
    {"a fade ring", &kFadeRing, kHeld - 100, kHeld + 50, 1},
    {"a highlight ring", &kHoverRing, kHeld - 100, kHeld + 50, 1},
    {"control: ten fades out and in", &kFadeSequence, 1000 - 100, 1000 + 50, 0},
    {"control: a 40 s crane in two parts", &kSplitCrane40, 4000 - 100, 4000 + 50, 0},
    {"control: a 15 s crane through one function", &kCrane15, 1500 - 100, 1500 + 50, 0},
    {"control: a 15 s crane of nested blocks", &kNestedCrane15, 1500 - 100, 1500 + 50, 0},
};

struct QuietSaveCase {
    const QuietSaveRow* row;
    bool xml;
};

std::vector<QuietSaveCase> quietSaveCases() {
    std::vector<QuietSaveCase> cases;
    for (const QuietSaveRow& row : kQuietSaveRows)
        for (bool xml : {false, true})
            cases.push_back({&row, xml});
    return cases;
}

// The hall's task; "done" completes it, which asks the save after a task (lazy_load=1).
const char* const kLightTask = "task light $fan {\n on_click 0 { }\n}\ninit {\n enable @light\n}\n"
                              "fun done {\n set ##progress 7\n complete @light\n}\n";

class TaskSave : public ::testing::TestWithParam<QuietSaveCase> {};

// The loop starts 1 s before the task completes; the save after the task waits for the game to
// be quiet, and the game is then killed: Continue has the progress.
TEST_P(TaskSave, IsMadeOnceTheLoopIsLetGo) {
    const QuietSaveRow& row = *GetParam().row;
    const std::string hall = *row.pending + kLightTask;
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, GetParam().xml, true);
    ASSERT_TRUE(game.start(""));
    const int saves = game.set().saveGames().profileSaveCount();
    KLog::clear();
    game.call("hall", "pending");
    game.tick(100);
    game.call("hall", "done");
    int ticks = 0;
    while (ticks < row.maxTicks && game.set().saveGames().profileSaveCount() == saves) {
        game.tick(1);
        ++ticks;
    }
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), saves + 1) << "the save after the task";
    EXPECT_GE(ticks, row.minTicks) << "held while the sequence holds the game";
    EXPECT_EQ(clockLines(KLog::contents()), row.told) << KLog::contents();
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##progress"), 7);
}

INSTANTIATE_TEST_SUITE_P(Rows, TaskSave, ::testing::ValuesIn(quietSaveCases()), [](const auto& info) {
    return testNameOfRow(info.param.row->what) + (info.param.xml ? "_xml" : "_binary");
});

// --- A listener: a wait its signal re-arms. ------------------------------------------------

// "listen" waits for the bell and waits again; the player rings it with the door, every 8 s, or
// the wait's own block rings it 8 s later.
const char* const kListener = "fun listen {\n wait bell {\n  add ##rings 1\n  call listen\n }\n}\n"
                              "on entered {\n call listen\n}\n"
                              "action ring $door {\n init {\n  enable\n }\n on_click 0 {\n  signal bell\n }\n}\n";
const char* const kSelfRinging = "fun listen {\n wait bell {\n  add ##rings 1\n  call listen\n  signal bell 8\n }\n}\n"
                                 "on entered {\n call listen\n signal bell 8\n}\n";

struct ListenerRow {
    const char* what;
    const char* works;
    bool player; // the player rings the bell
    int told;
};

const ListenerRow kListenerRows[] = {
    {"a wait the player rings every 8 s", kListener, true, 0},
    {"control: a wait that rings its own bell every 8 s", kSelfRinging, false, 1},
};

class Listener : public ::testing::TestWithParam<ListenerRow> {};

// The time between rings is the player's: no loop held the game through it. A wait that rings
// itself is a loop, told once when it has held the game kHeld, and it goes on ringing.
TEST_P(Listener, RunsEveryRingAndIsAnEndlessLoopOnlyWhenItRingsItself) {
    const ListenerRow& row = GetParam();
    ChapterScripts scripts;
    scripts.works = row.works;
    ChapterGame game(scripts, false);
    KLog::clear();
    ASSERT_TRUE(game.start());
    for (int ring = 0; ring < 6; ++ring) {
        game.frames(row.player ? 797 : 800);
        if (row.player)
            game.click(100, 100);
    }
    game.frames(50);
    EXPECT_EQ(game.number("##rings"), 6);
    EXPECT_EQ(clockLines(KLog::contents()), row.told) << KLog::contents();
}

INSTANTIATE_TEST_SUITE_P(Rows, Listener, ::testing::ValuesIn(kListenerRows),
                         [](const auto& info) { return testNameOfRow(info.param.what); });

// --- A save in the middle of a loop. ------------------------------------------------------

class SaveInALoop : public ::testing::TestWithParam<bool> {};

const std::string kSave = "fun save {\n call &&save_profile\n}\n";

// The hall's "pending" begins (the log cleared), and the save is asked that many ticks later.
void saveAfter(PendingGame& game, int ticks) {
    KLog::clear();
    game.call("hall", "pending");
    game.tick(ticks);
    game.call("hall", "save");
}

// The save 5 s in runs the loop up to 10 s ahead; what it ran counts as held, as it does in play,
// so the loop is told when it has held the game kHeld in all, not kHeld after the save's run.
TEST_P(SaveInALoop, DoesNotResetTheTimeHeld) {
    const std::string hall = kRing5 + kSave;
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, GetParam());
    ASSERT_TRUE(game.start(""));
    saveAfter(game, 500);
    int ticks = 500;
    while (ticks < kHeld + 1500 && clockLines(KLog::contents()) == 0) {
        game.tick(1);
        ++ticks;
    }
    EXPECT_EQ(clockLines(KLog::contents()), 1) << KLog::contents();
    EXPECT_GE(ticks, kHeld - 100);
    EXPECT_LE(ticks, kHeld + 50);
}

// A fade longer than kHeld whose end a save runs is one block of work, not a loop: its time is
// counted once, when it begins.
TEST_P(SaveInALoop, RunsTheEndOfALongFadeAndTellsNothing) {
    const std::string hall = "fun pending {\n fadeout $BACKGROUND 40 {\n  add ##crane 1\n }\n}\n" + kSave;
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, GetParam());
    ASSERT_TRUE(game.start(""));
    saveAfter(game, 3500);
    game.tick(2);
    EXPECT_EQ(game.number("##crane"), 1) << "the save ran the fade's block";
    EXPECT_EQ(clockLines(KLog::contents()), 0) << KLog::contents();
}

INSTANTIATE_TEST_SUITE_P(Forms, SaveInALoop, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "xml" : "binary"); });

} // namespace
