#include "ZumaFixture.h"

#include "Core/App/HoEngine.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(ZumaScene, FirstBallPositionGivesProgressCountAndIndexAndHaveSpecialNeedsItsParameter) {
    ZumaFixture game;
    game.start(" set #zuma_enable 0\n",
               "fun first_ball_position %kind %colour %x %y %progress %count %index {\n"
               " print position %kind %colour %progress %count %index\n}\n"
               "fun have_special {\n print special\n}\n");
    HoSceneZuma& zuma = game.zuma();
    zuma.resamplePath({{0, 100}, {999, 100}}, 999);
    ASSERT_EQ(zuma.pathCount(), 1000);
    game.inject("12", 230);
    game.printed();
    game.ticks(1);
    EXPECT_TRUE(hasLine(game.printed(), "position 1 2 25 1000 250"));
    // A burst raises "have_special" in the next tick only when it declares parameter 1.
    game.inject("111", 230);
    zuma.matchAt(0);
    game.ticks(2);
    EXPECT_FALSE(hasLine(game.printed(), "special"));
}

TEST(ZumaScene, TheGunFollowsThePointerAndAClickFiresUnlessIgnoredOrPaused) {
    ZumaFixture game;
    game.start(" set #zuma_enable 0\n set #click_ignore_region[0] $place_01\n");
    HoSceneZuma& zuma = game.zuma();
    game.click(260, 220);
    EXPECT_NEAR(zuma.gun()->angle.number(), 90, 1e-3);
    EXPECT_EQ(zuma.shot(), nullptr); // paused
    zuma.findVariable("#zuma_enable")->value->setNumber(1);
    game.click(180, 230); // on place_01
    EXPECT_EQ(zuma.shot(), nullptr);
    game.printed();
    game.click(260, 220);
    ASSERT_NE(zuma.shot(), nullptr);
    EXPECT_FALSE(zuma.place(0)->visible);
    EXPECT_NEAR(zuma.shotVelocityX(), 40, 1e-3);
    EXPECT_NEAR(zuma.shotVelocityY(), 0, 1e-3);
    EXPECT_TRUE(hasLine(game.printed(), "onGunFired 1 0 160 220"));
    // Swapping waits while a shot flies.
    zuma.swapBullets();
    EXPECT_EQ(zuma.currentColour(), 0);
    game.ticks(20); // off the screen
    ASSERT_EQ(zuma.shot(), nullptr);
    EXPECT_TRUE(zuma.place(0)->visible);
    EXPECT_NE(zuma.nextColour(), zuma.currentColour());
    const int current = zuma.currentColour(), next = zuma.nextColour();
    HoEngine::instance()->input.buttonPressed[1] = true;
    game.ticks(1);
    HoEngine::instance()->input.buttonPressed[1] = false;
    EXPECT_EQ(zuma.currentColour(), next);
    EXPECT_EQ(zuma.nextColour(), current);
    EXPECT_EQ(zuma.place(0)->renderable, zuma.findElement(("b" + std::to_string(next)).c_str())->renderable);
}

TEST(ZumaScene, AResetFromAnEventWaitsForTheTickAndTheGameSetsUpAgain) {
    ZumaFixture game;
    game.start(" set #zuma_normal_speed 0\n set #zuma_special_chance 0\n set #zuma_bomb_chanse 0\n"
               " set #zuma_slow_chanse 0\n",
               "fun onDestroyed %kind {\n print destroyed\n call zuma_reset\n}\n");
    HoSceneZuma& zuma = game.zuma();
    game.straightPath(2000);
    zuma.setSpawnedCount(100);
    game.inject("00", 100);
    zuma.fire();
    zuma.shot()->setX(95);
    zuma.shot()->setY(100);
    game.ticks(2);
    int destroyed = 0;
    for (const std::string& line : game.printed())
        destroyed += line == "destroyed" ? 1 : 0;
    EXPECT_EQ(destroyed, 3);
    EXPECT_FALSE(zuma.isSetUp());
    EXPECT_TRUE(zuma.chain().empty());
    game.ticks(1);
    EXPECT_TRUE(zuma.isSetUp());
    EXPECT_GT(zuma.pathCount(), 300);
}

TEST(ZumaScene, HugeSpeedsKeepEveryBallOnThePath) {
    ZumaFixture game;
    game.start(" set #zuma_start_speed 100000\n set #zuma_backward_speed 100000\n");
    HoSceneZuma& zuma = game.zuma();
    for (int tick = 0; tick < 200; ++tick) {
        if (tick % 10 == 0)
            game.click(float(tick % 320), 60);
        else
            game.ticks(1);
        for (const auto& ball : zuma.chain()) {
            ASSERT_GE(ball->pathIndex, 0);
            ASSERT_LT(ball->pathIndex, zuma.pathCount());
        }
    }
}

TEST(ZumaScene, ABulletSpeedThatLeavesTheShotStandingTakesItsDefaultWithOneLogLine) {
    const struct {
        float speed, velocity;
    } cases[] = {{0, 40}, {0.5f, 40}, {std::nanf(""), 40}, {-1, -1}, {3, 3}};
    for (const auto& c : cases) {
        ZumaFixture game;
        game.start();
        HoSceneZuma& zuma = game.zuma();
        zuma.findVariable("#zuma_bullet_speed")->value->setNumber(c.speed);
        game.game.pointTo(260, 220);
        KLog::clear();
        const bool standing = !(std::fabs(c.speed) >= 1);
        for (int shot = 0; shot < (standing ? 2 : 1); ++shot) {
            ASSERT_EQ(zuma.shot(), nullptr) << c.speed;
            zuma.fire();
            ASSERT_NE(zuma.shot(), nullptr);
            EXPECT_NEAR(zuma.shotVelocityX(), c.velocity, 1e-3) << c.speed;
            game.ticks(20); // off the screen at the default
        }
        const std::string log = KLog::contents();
        const std::string line = "#zuma_bullet_speed";
        const size_t first = log.find(line);
        EXPECT_EQ(first != std::string::npos, standing) << c.speed;
        if (first != std::string::npos) {
            EXPECT_EQ(log.find(line, first + 1), std::string::npos) << c.speed;
        }
    }
}

// Kinds, particles, path points and the lists holding them are the script's, which may name
// another scene's: nothing reads that scene's memory after its clear. A kind, particle or path
// point of another scene is left out with one log line (balls and markers would borrow it); a
// list or the barriers' group of another scene reads as empty once it is cleared. The control
// names only the zuma scene's own and reloads the neighbour the same way. A clone of another
// scene's element shows that scene's picture, so it is left out too.
TEST(ZumaScene, WhatAnotherSceneLendsGoesWithItsClear) {
    const MiniGameFixture::LentCase rows[] = {
        {"control", "", nullptr, 3},
        {"a kind", " set $ball[1] $hall:chest\n", "zuma: chest of another scene cannot be", 3},
        {"a path point", " set #zuma_main_points[0] $hall:chest\n", "zuma: chest of another scene cannot be", 3},
        {"the kinds' list", " set $hall:kinds[0] $b0\n set $hall:kinds[1] $b1\n set $ball $hall:kinds\n", nullptr, 0},
        {"the specials' list",
         " set $own[0] $b0\n set $own[1] $b1\n set $hall:kinds[0] $b2\n set $ball 0\n set $ball[0] $own\n"
         " set $ball[1] $hall:kinds\n set #zuma_special_chance 100\n",
         nullptr, 2},
        // One point: the set-up waits for more and asks the list again every tick.
        {"the points' list", " set $hall:points[0] $p0\n set #zuma_main_points $hall:points\n", nullptr, 3},
        {"the barriers' group", " set #zuma_barriers $$hall:hg\n", nullptr, 3},
        // A clone is the zuma scene's own element, but its picture is still the other scene's.
        {"a kind cloned from another scene",
         " clone_element hall:chest bc\n get_element $picked bc\n set $ball[1] $picked\n",
         "zuma: bc shows a picture of another scene", 3},
        {"a kind cloned from the zuma scene's own",
         " clone_element $b1 bc\n get_element $picked bc\n set $ball[1] $picked\n", nullptr, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trace);
        ZumaFixture game;
        game.game.writeHall(20);
        game.otherScenes = {"hall"};
        game.start(row.init);
        HoSceneZuma& zuma = game.zuma();
        zuma.resamplePath({{0, 100}, {999, 100}}, 999);
        game.inject("1010", 230);
        game.ticks(5);
        game.game.cleanFrom(zuma, "hall");
        game.click(160, 0); // a shot flies past the barriers
        game.ticks(20);
        EXPECT_EQ(zuma.ballKindCount(), row.kindsAfter);
        MiniGameFixture::expectLeftOut(row.told);
        // A reset lets go of every ball's figure.
        zuma.scriptContext()->findOrCreateFunction("zuma_reset")->call(false, nullptr);
        game.ticks(2);
    }
}
