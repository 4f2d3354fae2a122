#include "BubbleFixture.h"

#include "Core/App/HoEngine.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void callNative(HoSceneBubbleShooter& bubbles, const char* name) {
    bubbles.scriptContext()->findOrCreateFunction(name)->call(false, nullptr);
}

} // namespace

TEST(BubbleScene, ThePointerBelowTheGunHoldsTheAngleAtTheArcsEndsAndKeepsTheAimPoint) {
    BubbleFixture game;
    game.start();
    HoSceneBubbleShooter& bubbles = game.bubbles();
    game.game.pointTo(200, 100);
    game.ticks(1);
    EXPECT_NEAR(bubbles.gun()->angle.number(), 180, 1e-3);
    EXPECT_NEAR(bubbles.aimX(), 200, 0.01);
    EXPECT_NEAR(bubbles.aimY(), 0, 0.01);
    // Up and to the left: the line meets the left edge below the top.
    game.game.pointTo(100, 460);
    game.ticks(1);
    EXPECT_NEAR(bubbles.gun()->angle.number(), 225, 1e-3);
    EXPECT_NEAR(bubbles.aimX(), 0, 0.01);
    EXPECT_NEAR(bubbles.aimY(), 360, 0.05);
    const struct {
        float x, angle;
    } below[] = {{100, 260.1f}, {300, 99.9f}};
    for (const auto& c : below) {
        game.game.pointTo(c.x, 700);
        game.ticks(1);
        EXPECT_FLOAT_EQ(bubbles.gun()->angle.number(), c.angle);
        EXPECT_NEAR(bubbles.aimX(), 0, 0.01);
        EXPECT_NEAR(bubbles.aimY(), 360, 0.05);
    }
}

TEST(BubbleScene, AClickFiresTheLoadedBubbleAndTheNextComesWhenTheShotEnds) {
    BubbleFixture game;
    game.start(" set #e_start_with_random_rows -1\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    ASSERT_TRUE(bubbles.board().empty());
    const int loaded = bubbles.currentColour(), next = bubbles.nextColour();
    game.printed();
    game.click(200, 100);
    ASSERT_NE(bubbles.shot(), nullptr);
    EXPECT_EQ(bubbles.shot()->colour, loaded);
    EXPECT_FALSE(bubbles.place(0)->visible);
    EXPECT_EQ(BubbleFixture::count(game.printed(), "onGunFired"), 1);
    // Straight up, it sticks at the ceiling (sticky 0 bounces only with bubbles to stop it).
    bubbles.findVariable("#_sticky_ceiling")->value->setNumber(1);
    game.ticks(40);
    EXPECT_EQ(bubbles.shot(), nullptr);
    ASSERT_EQ(bubbles.board().size(), 1u);
    EXPECT_EQ(bubbles.board()[0]->field, &bubbles.field(4, 0));
    EXPECT_TRUE(bubbles.place(0)->visible);
    EXPECT_EQ(bubbles.currentColour(), next);
    EXPECT_EQ(BubbleFixture::count(game.printed(), "onGunAddFigure"), 1);
}

TEST(BubbleScene, ZeroOptionsReadAsDefaultsAfterAResetAndTheGameSetsUpAgain) {
    BubbleFixture game;
    game.start(" set #_bullet_speed 0\n set #_new_bubbles_after 0\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    EXPECT_EQ(bubbles.option(HoSceneBubbleShooter::kBulletSpeed), 0);
    game.printed();
    callNative(bubbles, "bubbleshooter_reset");
    EXPECT_FALSE(bubbles.isSetUp());
    EXPECT_EQ(BubbleFixture::count(game.printed(), "onReset"), 1);
    EXPECT_EQ(bubbles.option(HoSceneBubbleShooter::kBulletSpeed), 20);
    EXPECT_EQ(bubbles.option(HoSceneBubbleShooter::kNewBubblesAfter), 5);
    game.ticks(1);
    EXPECT_TRUE(bubbles.isSetUp());
}

TEST(BubbleScene, ChancesAbove100AreScaledAndFreeKindsGetNothing) {
    BubbleFixture game;
    game.start(" set $b0.chance 60\n set $b1.chance 60\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    ASSERT_FALSE(bubbles.board().empty()); // every colour present: the others would be free
    int counts[5] = {};
    for (int i = 0; i < 2000; ++i) {
        bubbles.place(0)->visible = false;
        bubbles.chooseNext();
        ++counts[bubbles.nextColour()];
    }
    EXPECT_EQ(counts[2] + counts[3] + counts[4], 0);
    EXPECT_GT(counts[0], 850);
    EXPECT_GT(counts[1], 850);
}

TEST(BubbleScene, OnlyPresentColoursComeFreeAndWithoutAnyKindZeroComes) {
    BubbleFixture game;
    game.start();
    HoSceneBubbleShooter& bubbles = game.bubbles();
    game.clearBoard();
    game.placeRows({"33"});
    for (int i = 0; i < 50; ++i) {
        bubbles.place(0)->visible = false;
        bubbles.chooseNext();
        // Yellow is the only colour present; once it is next it is excluded, and kind 0 comes.
        EXPECT_TRUE(bubbles.nextColour() == 3 || bubbles.nextColour() == 0) << bubbles.nextColour();
    }
}

TEST(BubbleScene, ASwapExchangesThePlacesAndRaisesItsEventEvenForOneKind) {
    BubbleFixture game;
    game.start("", "", "", 1);
    HoSceneBubbleShooter& bubbles = game.bubbles();
    game.printed();
    callNative(bubbles, "e_switch_bubble");
    HoEngine::instance()->input.buttonPressed[1] = true;
    game.ticks(1);
    HoEngine::instance()->input.buttonPressed[1] = false;
    EXPECT_EQ(BubbleFixture::count(game.printed(), "onGunChangeFigure"), 2);
    EXPECT_EQ(bubbles.place(0)->renderable, bubbles.findElement("b0")->renderable);
}

TEST(BubbleScene, ABubbleAtTheGunsLevelPopsEverythingAndTheGameRestarts) {
    BubbleFixture game;
    game.start(" set #_new_bubbles_after 0\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    const size_t onBoard = bubbles.board().size() + 1;
    bubbles.placeBubble(bubbles.field(0, 16), 1);
    game.printed();
    game.ticks(1);
    std::vector<std::string> lines = game.printed();
    EXPECT_EQ(BubbleFixture::count(lines, "onStartReset"), 1);
    EXPECT_EQ(BubbleFixture::count(lines, "onDestroyed"), 0);
    EXPECT_TRUE(bubbles.board().empty());
    EXPECT_EQ(bubbles.popping().size(), onBoard);
    int ticks = 0;
    while (bubbles.isSetUp() && ticks < 400) {
        game.ticks(1);
        ++ticks;
    }
    EXPECT_GE(ticks, 200);
    EXPECT_EQ(BubbleFixture::count(game.printed(), "onReset"), 1);
    game.ticks(1);
    EXPECT_TRUE(bubbles.isSetUp());
    EXPECT_FALSE(bubbles.board().empty());
}

TEST(BubbleScene, WithoutAKindTheGunMayLoadSetUpRefusesWithOneLogLine) {
    BubbleFixture game;
    game.start(" set $b0.gunshot_disable 1\n set $b1.gunshot_disable 1\n", "", "", 2);
    game.bubbles().clearGame();
    game.bubbles().resetGame();
    KLog::clear();
    game.ticks(5);
    EXPECT_FALSE(game.bubbles().isSetUp());
    const std::string log = KLog::contents();
    const std::string line = "every bubble kind has gunshot_disable";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
    // With a loadable kind it sets up.
    game.bubbles().findElement("b1")->findProperty("gunshot_disable", true)->value.setNumber(0);
    game.ticks(1);
    EXPECT_TRUE(game.bubbles().isSetUp());
    EXPECT_EQ(game.bubbles().currentColour(), 1);
}

TEST(BubbleScene, AResetANewRowAndAGameOverAskedFromAnEventWaitForTheTicksEnd) {
    const struct {
        const char* native;
        const char* raised; // the event that the native's work raises
    } cases[] = {{"bubbleshooter_reset", "onReset"}, {"e_new_row", "onNewRow"},
                 {"bubbleshooter_effect_reset", "onStartReset"}};
    for (const auto& c : cases) {
        BubbleFixture game;
        game.start(" set #e_start_with_random_rows 2\n",
                   std::string("fun onGunFired %colour %x %y {\n print fired\n call ") + c.native +
                       "\n print after\n}\n");
        HoSceneBubbleShooter& bubbles = game.bubbles();
        const size_t before = bubbles.board().size();
        game.printed();
        game.click(200, 100);
        std::vector<std::string> lines = game.printed();
        const auto fired = std::find(lines.begin(), lines.end(), "fired");
        ASSERT_NE(fired, lines.end()) << c.native;
        ASSERT_GE(lines.end() - fired, 3) << c.native;
        EXPECT_EQ(fired[1], "after") << c.native;
        EXPECT_NE(std::find(fired + 2, lines.end(), c.raised), lines.end()) << c.native;
        if (std::string(c.native) == "e_new_row") {
            EXPECT_GT(bubbles.board().size(), before);
        }
        game.ticks(300);
        EXPECT_TRUE(bubbles.isSetUp()) << c.native;
    }
}

// Kinds, the pop's particle and the kinds' list are the script's, which may name another scene's:
// nothing reads that scene's memory after its clear. A kind or particle of another scene is left
// out with one log line (bubbles would borrow it); a list of another scene reads as empty once it
// is cleared. The game is over when the hall goes, so every bubble pops with its particle. The
// control names only the shooter's own and reloads the neighbour the same way. A clone of another
// scene's element shows that scene's picture, so it is left out too.
TEST(BubbleScene, WhatAnotherSceneLendsGoesWithItsClear) {
    const MiniGameFixture::LentCase rows[] = {
        {"control", "", nullptr, 5},
        {"a kind", " set $bubble[1] $hall:chest\n", "bubbleshooter: chest of another scene cannot be", 5},
        {"the particle", " set #_destroying_element $hall:chest\n", "bubbleshooter: chest of another scene cannot be",
         5},
        {"the kinds' list",
         " set $hall:kinds[0] $b0\n set $hall:kinds[1] $b1\n set $hall:kinds[2] $b2\n set $bubble $hall:kinds\n",
         nullptr, 0},
        // A clone is the shooter's own element, but its picture is still the other scene's.
        {"a kind cloned from another scene",
         " clone_element hall:chest bc\n get_element $picked bc\n set $bubble[1] $picked\n",
         "bubbleshooter: bc shows a picture of another scene", 5},
        {"the particle cloned from another scene",
         " clone_element hall:chest bc\n get_element $picked bc\n set #_destroying_element $picked\n",
         "bubbleshooter: bc shows a picture of another scene", 5},
        {"a kind cloned from the shooter's own",
         " clone_element $b1 bc\n get_element $picked bc\n set $bubble[1] $picked\n", nullptr, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trace);
        BubbleFixture game;
        game.game.writeHall(40);
        game.otherScenes = {"hall"};
        game.start(" set #_destroying_element $b4\n" + row.init);
        HoSceneBubbleShooter& bubbles = game.bubbles();
        ASSERT_TRUE(bubbles.isSetUp());
        for (int column = 0; column < 4; ++column)
            bubbles.placeBubble(bubbles.field(column, 0), column % 3);
        bubbles.placeBubble(bubbles.field(0, 16), 0);
        game.ticks(2);
        ASSERT_FALSE(bubbles.popping().empty());
        game.game.cleanFrom(bubbles, "hall");
        callNative(bubbles, "e_switch_bubble"); // shows the kinds on the places again
        game.ticks(20);
        EXPECT_EQ(bubbles.kindCount(), row.kindsAfter);
        MiniGameFixture::expectLeftOut(row.told);
        // A reset lets go of every bubble's figure.
        callNative(bubbles, "bubbleshooter_reset");
        game.ticks(2);
    }
}

// The render element may be a clone of another scene's element: the board shows in its place and
// the game gives it back its picture as it ends, which reads as none once that scene is cleared.
// The control clones the shooter's own element.
TEST(BubbleScene, ARenderElementClonedFromAnotherSceneGivesBackOnlyWhatLives) {
    for (const bool lent : {true, false}) {
        SCOPED_TRACE(lent ? "cloned from the hall" : "cloned from the shooter's own");
        BubbleFixture game;
        game.game.writeHall(40);
        game.otherScenes = {"hall"};
        game.ownRender = false;
        game.start(lent ? " clone_element hall:chest render\n" : " clone_element $b4 render\n");
        HoSceneBubbleShooter& bubbles = game.bubbles();
        ASSERT_TRUE(bubbles.isSetUp());
        ESceneElement* render = bubbles.findElement("render");
        ASSERT_NE(render, nullptr);
        const HoRenderable* own = bubbles.findElement("b4")->renderable.get();
        game.game.cleanFrom(bubbles, "hall");
        game.ticks(2);
        // The reload keeps the old elements until its pools go: what the element got back is read
        // by name only, its scene's lifetime having ended too.
        bubbles.clearForReload();
        if (lent)
            EXPECT_TRUE(render->renderable.lost());
        else
            EXPECT_TRUE(render->renderable.names(own));
        bubbles.dropRetired();
    }
}
