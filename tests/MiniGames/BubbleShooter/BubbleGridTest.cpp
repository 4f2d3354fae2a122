/*
 * Checks the geometry of the hexagonal grid and how rows are filled. The first test pins the
 * positions that follow from a diameter of 40, the second adds a row and uses matching to prove
 * that neighbours follow the changed shift, and the last covers random filling with unusual kinds
 * and options.
 */
#include "BubbleFixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BubbleGrid, DiameterFortyOnA400By600TableGivesTenColumnsSeventeenRowsAndShiftedOddRows) {
    BubbleFixture game;
    game.start();
    HoSceneBubbleShooter& bubbles = game.bubbles();
    ASSERT_TRUE(bubbles.isSetUp());
    EXPECT_EQ(bubbles.columns(), 10);
    EXPECT_EQ(bubbles.rows(), 17);
    // Touching bubbles in adjacent rows are 40 apart and 20 apart sideways, which leaves sqrt(1600
    // - 400) = 34.64 between rows.
    EXPECT_NEAR(bubbles.rowHeight(), std::sqrt(1600.0f - 400.0f), 1e-3);
    EXPECT_FLOAT_EQ(bubbles.field(0, 0).x, 20);
    EXPECT_FLOAT_EQ(bubbles.field(0, 0).y, 20);
    EXPECT_FLOAT_EQ(bubbles.field(0, 1).x, 40);
    EXPECT_FLOAT_EQ(bubbles.field(9, 2).x, 380);
    // In a shifted row, column 9 would be centred at 40 + 9 * 40 = 400 and reach 420, past the
    // table's edge at 400.
    EXPECT_TRUE(bubbles.field(9, 1).disabled);
    EXPECT_FALSE(bubbles.field(9, 0).disabled);
    EXPECT_FALSE(bubbles.field(8, 1).disabled);
    // The first field below the gun's level (560): row 16 at y 574.
    EXPECT_EQ(bubbles.dangerIndex(), 160);
    // Three random rows to start with.
    EXPECT_FALSE(bubbles.isRowEmpty(2));
    EXPECT_TRUE(bubbles.isRowEmpty(3));
}

TEST(BubbleGrid, ANewRowTakesTheSecondRowsShiftAndTheDiagonalNeighboursSwapSides) {
    BubbleFixture game;
    game.start(" set #_new_bubbles_after 0\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    const float rowHeight = bubbles.rowHeight();
    bubbles.addNewRow();
    // The old top row moves down with its x unchanged, so row 1 now starts at 20 and the new row 0
    // takes the shifted start at 40.
    EXPECT_FALSE(bubbles.parity());
    EXPECT_FLOAT_EQ(bubbles.field(0, 0).x, 40);
    EXPECT_FLOAT_EQ(bubbles.field(0, 0).y, 20);
    EXPECT_TRUE(bubbles.field(9, 0).disabled);
    EXPECT_FLOAT_EQ(bubbles.field(0, 1).x, 20);
    EXPECT_NEAR(bubbles.field(0, 1).y, 20 + rowHeight, 1e-3);
    EXPECT_FALSE(bubbles.field(9, 1).disabled);
    // Row 2 is now shifted right: field (2, 2) touches (2, 1) and (3, 1), not (1, 1); a pair
    // hanging in a column pops with it only when it touches.
    const struct {
        int otherColumn;
        size_t popped;
    } cases[] = {{3, 3}, {1, 0}};
    // Field (2, 2) now lies at x 120. In row 1, column 3 is at 140, half a diameter aside, so it
    // touches; column 1 is at 60, too far away, so the placed bubble stays alone.
    for (const auto& c : cases) {
        game.clearBoard();
        bubbles.placeBubble(bubbles.field(c.otherColumn, 0), 0);
        bubbles.placeBubble(bubbles.field(c.otherColumn, 1), 0);
        bubbles.matchFrom(bubbles.placeBubble(bubbles.field(2, 2), 0));
        EXPECT_EQ(bubbles.popping().size(), c.popped) << c.otherColumn;
    }
}

TEST(BubbleGrid, RandomRowsWithoutPlainKindsStayEmptyAndSpecialSpacingBelowOneCountsAsOne) {
    BubbleFixture allSpecial;
    allSpecial.start(" set $b0.bomb 1\n set $b1.god 1\n", "", "", 2);
    ASSERT_TRUE(allSpecial.bubbles().isSetUp());
    EXPECT_TRUE(allSpecial.bubbles().board().empty());

    BubbleFixture zero;
    zero.start();
    HoSceneBubbleShooter& bubbles = zero.bubbles();
    bubbles.findVariable("#e_special_row")->value->setNumber(0);
    bubbles.findVariable("#e_special_chance")->value->setNumber(-3);
    bubbles.findVariable("#e_special")->value->setNumber(4);
    zero.clearBoard();
    bubbles.addNewRow();
    int specials = 0;
    // The added row is a shifted one whose column 9 is disabled, so a field without a bubble has
    // to be allowed for.
    for (int c = 0; c < bubbles.columns(); ++c)
        specials += bubbles.field(c, 0).bubble && bubbles.field(c, 0).bubble->colour == 4 ? 1 : 0;
    EXPECT_GE(specials, 1);
}
