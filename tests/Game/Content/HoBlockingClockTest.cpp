// A departure waits for what holds the game (a blocking "after" sequence) to end, but never for
// a clock: a block that keeps scheduling itself with "after" is told once at its line once it
// has held the game for HoBlockingChain::kLongestHold, and from then on holds nothing, so the
// goto asked meanwhile (by a click or a timer, to a place or to another set) arrives. A block
// a finish left ahead holds the game until it runs, as in play.
#include "ChapterGameFixture.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoBlockingChain.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// How the player leaves works for room2, or the game for the title.
enum class Leave { Click, Timer, Title };

struct DepartureRow {
    const char* what;
    const char* pending; // works' function "pending", called before the player leaves
    Leave leave;
    bool ahead;     // the pending block is taken for one a finish left ahead
    int minFrames;  // from the click or the call to the arrival
    int maxFrames;
    int told;       // lines telling a clock
};

constexpr int kHeld = static_cast<int>(HoBlockingChain::kLongestHold);
// The fades out and in (0.5 s each) and the timer's 0.3 s, with some room.
constexpr int kWay = 150;

const char* const kBlockingClock = "fun pending {\n after 0.05 {\n  add ##clock 1\n  call pending\n }\n}\n";
const char* const kFxClock = "fun pending {\n after_fx 0.05 {\n  add ##clock 1\n  call pending\n }\n}\n";
const char* const kLever = "fun pending {\n after 0.5 {\n  add ##step 1\n  if ##step < 3 {\n   call pending\n  }\n }\n}\n";
const char* const kLongBlock = "fun pending {\n after 5 {\n  add ##done 1\n }\n}\n";
// Two blocks that schedule each other, and a lever whose steps come after a long wait.
const char* const kTwoBlockClock = "fun pending {\n after 0.05 {\n  add ##clock 1\n  after 0.05 {\n   call pending\n  }\n"
                                   " }\n}\n";
const char* const kLateLever = "fun pending {\n after 11 {\n  call lever\n }\n}\nfun lever {\n after 0.5 {\n"
                               "  add ##step 1\n  if ##step < 3 {\n   call lever\n  }\n }\n}\n";

const DepartureRow kDepartureRows[] = {
    {"a blocking clock then the door clicked", kBlockingClock, Leave::Click, false, 0, kHeld + kWay, 1},
    {"control: an after_fx clock then the door clicked", kFxClock, Leave::Click, false, 0, kWay, 0},
    {"a blocking clock then a timer goes to room2", kBlockingClock, Leave::Timer, false, kHeld - kWay, kHeld + kWay, 1},
    {"control: an after_fx clock then a timer goes to room2", kFxClock, Leave::Timer, false, 0, kWay, 0},
    {"a blocking clock then a timer goes to the title", kBlockingClock, Leave::Title, false, kHeld - kWay, kHeld + kWay, 1},
    {"control: an after_fx clock then a timer goes to the title", kFxClock, Leave::Title, false, 0, kWay, 0},
    {"a blocking clock of two blocks in turn then a timer goes", kTwoBlockClock, Leave::Timer, false, kHeld - kWay,
     kHeld + kWay, 1},
    // A sequence that ends is no clock, whatever held the game before it: the departure waits.
    {"control: a blocking lever of three steps then a timer goes", kLever, Leave::Timer, false, 150 + 50, 150 + kWay, 0},
    {"control: a blocking lever after an 11 s wait then a timer goes", kLateLever, Leave::Timer, false, 1250,
     1250 + kWay, 0},
    {"a block a finish left ahead then a timer goes", kLongBlock, Leave::Timer, true, 500, 500 + kWay, 0},
    {"control: the same block in play holds the departure", kLongBlock, Leave::Timer, false, 500, 500 + kWay, 0},
};

int clockLines(const std::string& log) {
    int told = 0;
    for (size_t at = 0; (at = log.find("keeps scheduling itself", at)) != std::string::npos; ++at)
        ++told;
    return told;
}

class Departure : public ::testing::TestWithParam<DepartureRow> {};

TEST_P(Departure, ArrivesAndTellsAClockOnce) {
    const DepartureRow& row = GetParam();
    static std::string works;
    works = std::string(row.pending) +
            "action go $door {\n init {\n  enable\n }\n on_click 0 {\n  print works clicked\n  goto room2\n }\n}\n"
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
        for (int i = 0; i < 30 && game.framesUntil("works clicked", 0) < 0; ++i) {
            game.click(100, 100);
            game.frames(47);
            frames += 50;
        }
        frames -= 50;
    } else {
        game.call("works", row.leave == Leave::Title ? "title" : "leave");
    }
    const int arrival = game.framesUntil(row.leave == Leave::Title ? "start entered" : "room2 entered", 2000);
    ASSERT_GE(arrival, 0) << "arrived";
    EXPECT_GE(frames + arrival, row.minFrames);
    EXPECT_LE(frames + arrival, row.maxFrames);
    EXPECT_EQ(clockLines(KLog::contents()), row.told) << KLog::contents();
    if (row.leave == Leave::Title) {
        EXPECT_STREQ(game.set().name, "main");
        return;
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

} // namespace
