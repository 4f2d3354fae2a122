/*
 * Runs the credits scene on generated sheets and checks how its line elements are filled, moved
 * and reused, when the end is reported, and that font uses are balanced. The first two tests read
 * positions and script counters between ticks, where a smaller y is higher on the screen. The last
 * test builds a second scene by hand beside the running one, so that its destruction can be
 * observed.
 */
#include "CreditsFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/Text/HoFont.h"
#include "Core/Text/HoFontList.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/ESceneLoader.h"

#include <gtest/gtest.h>

TEST(CreditsScene, FiftyLineElementsAreUsedAgainAndFewEntriesMakeFewLines) {
    // With the heading, 59 names make 60 entries, more than the 50 line elements, while 2 names
    // make 3 entries and just 3 lines.
    for (auto [names, lines] : {std::pair{59, 50}, std::pair{2, 3}}) {
        CreditsFixture game;
        game.start(names);
        ESceneCredits& credits = game.credits();
        ASSERT_EQ(credits.lines().size(), size_t(lines)) << names;
        EXPECT_EQ(credits.lines()[0]->name, std::string("e_credits_01"));
        EXPECT_EQ(credits.findVariable("#sets")->value->number(), lines);
        // With three lines every entry is already shown, so there is nothing left to reuse a line
        // for.
        if (names < 50)
            continue;
        // The first line leaves the top and shows the 51st entry below the others.
        const float lastY = credits.lines()[49]->y.number();
        // nextEntry is 50 once entries 0 to 49 are shown and moves to 51 when a line takes entry
        // 50. The 2000 ticks only keep a scene that never scrolls from looping forever.
        for (int i = 0; i < 2000 && credits.nextEntry() == 50; ++i)
            game.ticks(1);
        ASSERT_EQ(credits.nextEntry(), 51);
        // The heading is entry 0, so entry 50 is the fiftieth name, counted from 0.
        EXPECT_EQ(credits.lines()[0]->text.text(), std::string("Name 49"));
        EXPECT_GT(credits.lines()[0]->y.number(), credits.lines()[49]->y.number());
        EXPECT_LT(credits.lines()[49]->y.number(), lastY);
    }
}

TEST(CreditsScene, ScrollingPausesDoublesAndEndsOnceAVisit) {
    CreditsFixture game;
    game.start(2);
    ESceneCredits& credits = game.credits();
    ESceneElement* first = credits.lines()[0];
    float y = first->y.number();
    EXPECT_GT(y, 100); // stacked below the target
    game.ticks(1);
    EXPECT_FLOAT_EQ(first->y.number(), y - 1);
    game.setVariable("#e_paused", 1);
    game.ticks(3);
    EXPECT_FLOAT_EQ(first->y.number(), y - 1);
    game.setVariable("#e_paused", 0);
    game.setVariable("#e_speed", 2);
    game.ticks(1);
    // One tick at the normal speed and one at double speed add up to 3; the three paused ticks add
    // nothing.
    EXPECT_FLOAT_EQ(first->y.number(), y - 3);
    const int toEnd = game.ticksToEnd(1000);
    ASSERT_LT(toEnd, 1000);
    // Each line came into view and left it once.
    EXPECT_EQ(credits.findVariable("#entered")->value->number(), 3);
    EXPECT_EQ(credits.findVariable("#left")->value->number(), 3);
    // ticksToEnd returns its limit when no "end" was printed, so 300 means that the scene stayed
    // silent after its first end.
    EXPECT_EQ(game.ticksToEnd(300), 300); // not again
    // A new visit stacks the lines below the target again and ends once more.
    credits.onEnter();
    EXPECT_GT(first->y.number(), 100);
    // All three entries fit at once, so the next entry is already past the last one.
    EXPECT_EQ(credits.nextEntry(), 3);
    EXPECT_LT(game.ticksToEnd(1000), 1000);
}

TEST(CreditsScene, TheTextFontIsGivenBackAsTaken) {
    CreditsFixture game;
    game.start(2, "0"); // font 0 stands for font 1
    HoEngine& engine = *HoEngine::instance();
    // Read after the game has started, so the uses held by the running credits scene are part of
    // the baseline.
    const int before = engine.fonts->font(1)->useCount;
    {
        // The inner scope destroys this scene before the final count is read.
        ESceneCredits credits(nullptr);
        credits.folder = "data/c/scenes/credits";
        credits.loadStream(ESceneLoader::convert("O e_credits_target\nO e_credits_title\nG 2 1 0 0 0 0 0 0 0 0 0 0\n"
                                                 "O e_credits_text\nW 300\nG 0 1 0 0 0 0 0 0 0 0 0 0\n"),
                           "data/c/scenes/credits");
        credits.applySettings();
        credits.onContentInit();
        ASSERT_EQ(credits.lines().size(), 3u);
        // Three lines are shown but the count rises by one: the scene takes the text font once,
        // not once a line. The title uses font 2 and does not count here.
        EXPECT_EQ(engine.fonts->font(1)->useCount, before + 1);
    }
    EXPECT_EQ(engine.fonts->font(1)->useCount, before);
}
