/*
 * Checks what happens to a shot and to the bubbles around it: bounces, sticking, colour matches,
 * falling, bombs and the bullet speed. The tests start from a board without random rows and place
 * bubbles by hand, so the outcome can be worked out from positions. Some fire a shot and let ticks
 * run the whole path; others call the dropping or bomb step directly and look at the falling and
 * popping lists.
 */
#include "BubbleFixture.h"

#include "Platform/System/KLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

TEST(BubbleRules, AtSpeedTwentyAShotInANarrowTableBouncesTwiceInOneTick) {
    BubbleFixture game;
    game.start(" set #_table $table_narrow\n set #e_start_with_random_rows -1\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    ASSERT_EQ(bubbles.columns(), 1);
    // The table spans x 175 to 225, so a centre with radius 20 can move between 195 and 205. Of
    // the 20 units, 5 reach the right wall, 10 the left one and 5 lead back to 200, flying right
    // again.
    game.shoot(0, 200, 300, 90);
    game.printed();
    game.ticks(1);
    EXPECT_EQ(BubbleFixture::count(game.printed(), "onBulletWallHit"), 2);
    ASSERT_NE(bubbles.shot(), nullptr);
    EXPECT_NEAR(bubbles.shot()->x, 200, 0.01);
    EXPECT_GT(bubbles.shotDirectionX(), 0);
}

TEST(BubbleRules, TheCeilingBouncesAShotUnlessItIsSticky) {
    const struct {
        int sticky;
        bool bounced;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        BubbleFixture game;
        game.start(" set #e_start_with_random_rows -1\n set #_sticky_ceiling " + std::to_string(c.sticky) + "\n");
        HoSceneBubbleShooter& bubbles = game.bubbles();
        // The centre meets the ceiling at y 20, after 10 of the tick's 20 units. A bouncing shot
        // flies back down; a sticky ceiling turns it into a bubble on the board.
        game.shoot(0, 200, 30, 180);
        game.printed();
        game.ticks(1);
        EXPECT_EQ(BubbleFixture::count(game.printed(), "onBulletWallHit"), c.bounced ? 1 : 0);
        EXPECT_EQ(bubbles.shot() != nullptr, c.bounced);
        EXPECT_EQ(bubbles.board().size(), c.bounced ? 0u : 1u);
        if (c.bounced) {
            EXPECT_GT(bubbles.shotDirectionY(), 0);
        }
    }
}

TEST(BubbleRules, TwoOfAColourAndTheShotPopButAGodBubbleDoesNotJoin) {
    const struct {
        const char* row;
        bool god;
        size_t popped;
    } cases[] = {{"00", false, 3}, {"0", false, 0}, {"00", true, 0}};
    for (const auto& c : cases) {
        BubbleFixture game;
        game.start(" set #e_start_with_random_rows -1\n set #_new_bubbles_after 0\n");
        HoSceneBubbleShooter& bubbles = game.bubbles();
        game.placeRows({c.row});
        // The last bubble placed is the one marked. With row "00" that leaves one plain bubble and
        // the shot, two in all, which is short of a match.
        bubbles.board().back()->god = c.god;
        // At x 40 the shot flies up between columns 0 and 1, centred at 20 and 60, and comes to
        // rest below them.
        game.shoot(0, 40, 200, 180);
        game.printed();
        game.ticks(10);
        const std::vector<std::string> lines = game.printed();
        EXPECT_EQ(BubbleFixture::count(lines, "onBulletHit"), 1) << c.row;
        EXPECT_EQ(bubbles.shot(), nullptr);
        EXPECT_EQ(BubbleFixture::count(lines, "onDestroyed"), int(c.popped)) << c.row << c.god;
        // The shot itself joins the board, hence the 1: row "00" gives 2 + 1 - 3 = 0, or 3 when
        // the god bubble prevents the match.
        EXPECT_EQ(bubbles.board().size(), std::string(c.row).size() + 1 - c.popped);
    }
}

TEST(BubbleRules, CutOffBubblesFallUnlessNodropAndGodOnesFallToo) {
    BubbleFixture game;
    game.start(" set #e_start_with_random_rows -1\n set $b3.nodrop 1\n set $b4.god 1\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    // The empty row 1 cuts the lower three off from the ceiling. Kind 3 stays because of nodrop,
    // while 2 and 4 fall.
    game.placeRows({"1", "", "234"});
    bubbles.dropUnconnected();
    ASSERT_EQ(bubbles.board().size(), 2u);
    EXPECT_EQ(bubbles.field(1, 2).bubble->colour, 3);
    EXPECT_EQ(bubbles.falling().size(), 2u);
    game.printed();
    game.ticks(40);
    EXPECT_TRUE(bubbles.falling().empty());
    EXPECT_EQ(BubbleFixture::count(game.printed(), "onBubbleDroped"), 2);
}

TEST(BubbleRules, ABombPopsWithinOneAndATenthDiametersNearestFirst) {
    BubbleFixture game;
    game.start(" set #e_start_with_random_rows -1\n set $b3.bomb 1\n set $b4.god 1\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    // Around field (1, 1) at (80, 54.6): 40 away (1, 0), (2, 0), (0, 1) and the god (2, 1);
    // 69 away (0, 0) and (3, 0), which holds the god; 80 away (3, 1).
    for (auto [column, row, kind] : {std::tuple{3, 1, 0}, {3, 0, 0}, {0, 0, 1}, {1, 0, 2}, {2, 0, 0}, {0, 1, 1}, {2, 1, 4}})
        bubbles.placeBubble(bubbles.field(column, row), kind);
    // The bomb is placed last yet has to come first in the popping list, because that list is
    // ordered by distance and its own is 0.
    HoSceneBubbleShooter::Figure* bomb = bubbles.placeBubble(bubbles.field(1, 1), 3);
    bubbles.explodeBomb(*bomb);
    // The reach is 1.1 * 40 = 44, so the bomb takes the three plain bubbles at 40 and leaves those
    // at 69 and 80. The god bubble is also at 40 but is spared.
    ASSERT_EQ(bubbles.popping().size(), 4u);
    EXPECT_EQ(bubbles.popping()[0].get(), bomb);
    EXPECT_NEAR(bubbles.popping()[1]->distance, 40, 0.01);
    EXPECT_EQ(bubbles.busyCount(), 4);
    EXPECT_NE(bubbles.field(0, 0).bubble, nullptr);
    EXPECT_NE(bubbles.field(2, 1).bubble, nullptr); // god
}

TEST(BubbleRules, AFullGridAtTheCeilingPopsTheShotWhereItIs) {
    BubbleFixture game;
    game.start(" set #e_start_with_random_rows -1\n set #_sticky_ceiling 1\n set #_new_bubbles_after 0\n"
               " set $b4.nosticky 1\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    // Bubbles everywhere above the gun's level, none of which the shot sticks to.
    for (HoSceneBubbleShooter::Field* field : bubbles.fields())
        if (field->row < 16)
            bubbles.placeBubble(*field, 4);
    // A bubble in row 16 would end the game, so the rows from there down are disabled instead of
    // filled. Fields that were already disabled stay so.
    for (HoSceneBubbleShooter::Field* field : bubbles.fields())
        field->disabled = field->disabled || field->row >= 16;
    // One unit up, the shot meets the sticky ceiling at y 20 and needs a field, but none is free.
    game.shoot(0, 200, 21, 180);
    game.ticks(1);
    EXPECT_EQ(bubbles.shot(), nullptr);
    ASSERT_EQ(bubbles.popping().size(), 1u);
    EXPECT_EQ(bubbles.popping()[0]->colour, 0);
}

TEST(BubbleRules, ABulletSpeedBelowOneWrittenAfterAResetTakesItsDefaultWithOneLogLine) {
    const struct {
        float speed, moved;
    } cases[] = {{0, 20}, {0.5f, 20}, {-4, 20}, {std::nanf(""), 20}, {1, 1}, {7, 7}};
    for (const auto& c : cases) {
        BubbleFixture game;
        game.start(" set #e_start_with_random_rows -1\n");
        HoSceneBubbleShooter& bubbles = game.bubbles();
        bubbles.findVariable("#_bullet_speed")->value->setNumber(c.speed);
        KLog::clear();
        // The second shot starts from y 300 again and shows that the default still applies without
        // another log line.
        for (int shot = 0; shot < 2; ++shot) {
            game.shoot(0, 200, 300, 180);
            game.ticks(1);
            ASSERT_NE(bubbles.shot(), nullptr) << c.speed;
            EXPECT_NEAR(bubbles.shot()->y, 300 - c.moved, 0.01) << c.speed;
        }
        const std::string log = KLog::contents();
        const std::string line = "#_bullet_speed";
        const size_t first = log.find(line);
        // NaN is unequal to any number, so this expects a log line for it too, as for 0, 0.5 and
        // -4. Speeds 1 and 7 are used as they are and log nothing.
        EXPECT_EQ(first != std::string::npos, c.moved != c.speed) << c.speed;
        if (first != std::string::npos) {
            EXPECT_EQ(log.find(line, first + 1), std::string::npos) << c.speed;
        }
    }
}
