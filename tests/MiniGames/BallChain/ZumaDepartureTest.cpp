// A fast ball chain whose end event begins an "after 0.8" each time a ball comes home (about 20
// times a second) holds the game without end. The board's goto, asked 25 s after the arrival, is
// held 30 s, told once at that block's line and made; with after_fx the blocks never held it.
// Played through the content set's own tick, which runs the transitions and the departure's hold.
#include "ZumaFixture.h"
#include "support/TestNames.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct DepartureRow {
    const char* what;
    const char* after; // the end event's block
    int minTicks;      // from the arrival on the board to the room's (its fade in ended)
    int maxTicks;
    size_t told;
};

const DepartureRow kRows[] = {
    {"the end event begins after blocks", "after", 2450 + 3000, 6000, 1},
    {"control: the end event begins after_fx blocks", "after_fx", 2450, 2650, 0},
};

class ZumaDeparture : public ::testing::TestWithParam<DepartureRow> {};

TEST_P(ZumaDeparture, TheGotoIsMadeAndToldOnce) {
    const DepartureRow& row = GetParam();
    ZumaFixture game;
    game.game.writePicture("room", "door.png", 8, 8, 0xFFFFFFFFu);
    game.game.writeScene("room", "O door:door.png\nI door.png\nW 8\nH 8\n", "");
    game.otherScenes = {"room"};
    game.gameConfig = "startup=room\nscenes.paths.gameplay=scenes/\nscenes.transition.camera_zoom=0\n";
    // Four points a tick from the fade in's end: a ball comes home every fifth tick. No slow
    // balls or bombs.
    game.start(" set #zuma_enable 0\n set #zuma_start_speed 4\n set #zuma_normal_speed 4\n set #zuma_special_chance 0\n"
               " set #zuma_bomb_chanse 0\n set #zuma_slow_chanse 0\n",
               std::string("fun onBallReachedEnd {\n ") + row.after +
                   " 0.8 {\n  print end block\n }\n}\n"
                   "on entered {\n set #zuma_enable 1\n}\n"
                   "on enter {\n after_fx 25 {\n  print zuma leaves\n  goto room\n }\n}\n");
    HoContent& set = game.game.content();
    walkToScene(set, "zuma", 0);
    ASSERT_EQ(set.scenes().mainScene(), &game.zuma());
    KLog::clear();
    game.printed();

    const HoScene* room = &game.game.scene("room");
    int arrival = -1;
    for (int tick = 0; tick <= row.maxTicks + 100 && arrival < 0; ++tick) {
        if (set.scenes().mainScene() == room && set.transitionState == kTransitionNone)
            arrival = tick;
        set.tick();
    }
    const std::vector<std::string> lines = game.printed();
    ASSERT_GE(arrival, 0) << "no arrival in the room\n" << KLog::contents();
    EXPECT_GE(arrival, row.minTicks);
    EXPECT_LE(arrival, row.maxTicks);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "zuma leaves"), 1);
    EXPECT_GT(std::count(lines.begin(), lines.end(), "end block"), 300) << "balls came home all along";
    EXPECT_EQ(MiniGameFixture::logCount("after holds the game while a departure"), row.told) << KLog::contents();
    EXPECT_EQ(MiniGameFixture::logCount("zuma/zuma.script, line "), row.told) << "told at the block's line";
}

INSTANTIATE_TEST_SUITE_P(Rows, ZumaDeparture, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return testNameOfRow(info.param.what); });

} // namespace
