/*
 * Checks how board layouts are read from script lines and how a scene uses them. A line holds
 * index, width and height, then triples of column, row and kind. The first tests call the parser
 * on bare text without a scene; the later ones start a scene and follow the chosen layout onto the
 * board and through added rows, or see random rows when the index has no layout.
 */
#include "BubbleFixture.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Layouts = HoSceneBubbleShooter::LayoutTable;

Layouts parse(const std::string& text) {
    Layouts table;
    HoSceneBubbleShooter::parseLayouts(text, table);
    return table;
}

int storedCount(const Layouts& table) {
    int n = 0;
    for (const auto& layout : table)
        n += layout ? 1 : 0;
    return n;
}

} // namespace

TEST(BubbleLayouts, ALineGivesSizeCellsAndUsedRowsAndTheLaterOfTwoIndicesWins) {
    // Ordinary script lines are passed over. Index 9 comes twice, once ended by a carriage return
    // and once by the end of the text; the later line replaces the whole layout, so its width is 2
    // and cell (1, 0) is 3.
    const Layouts table = parse("fun x {\n}\n;###4|8|30|0|29|1|1|29|2|7|20|0|\n"
                                ";###9|1|1|0|0|1|\r;###9|2|1|1|0|3|");
    ASSERT_TRUE(table[4]);
    const auto& layout = *table[4];
    EXPECT_EQ(layout.width, 8);
    EXPECT_EQ(layout.height, 30);
    // The used rows come from the cells, not from the height: rows 29, 29 and 20 give 20 to 29 in
    // a layout 30 high.
    EXPECT_EQ(layout.lowestRow, 20);
    EXPECT_EQ(layout.highestRow, 29);
    EXPECT_EQ(layout.cell(0, 29), 1);
    EXPECT_EQ(layout.cell(1, 29), 2);
    EXPECT_EQ(layout.cell(7, 20), 0);
    EXPECT_EQ(layout.cell(2, 29), -1); // not listed
    EXPECT_EQ(layout.cell(8, 29), -1); // outside
    ASSERT_TRUE(table[9]);
    EXPECT_EQ(table[9]->width, 2);
    EXPECT_EQ(table[9]->cell(1, 0), 3);
    EXPECT_EQ(storedCount(table), 2);
}

TEST(BubbleLayouts, CutLinesKeepWhatWasReadAndBadTriplesAndValuesReadEmpty) {
    // The line's end ends the read inside a triple; the next line is read.
    const Layouts table = parse(";###2|2|2|0|0|1|1|\n;###5|3|3|9|0|1|0|9|1|1|1|200|2|2|255|0|2|2|");
    ASSERT_TRUE(table[2]);
    EXPECT_EQ(table[2]->cell(0, 0), 1);
    // The second triple ends after its column, so no cell is stored for it.
    EXPECT_EQ(table[2]->cell(1, 0), -1);
    ASSERT_TRUE(table[5]);
    EXPECT_EQ(table[5]->cell(1, 1), -1); // 200 reads as a negative byte
    EXPECT_EQ(table[5]->cell(0, 2), 2);
    // The triples with column 9 or row 9 fall outside the 3 x 3 layout and do not count. The cell
    // at (1, 1) does, although its value reads as empty, which makes row 1 the lowest.
    EXPECT_EQ(table[5]->lowestRow, 1);
    EXPECT_EQ(table[5]->highestRow, 2);
}

TEST(BubbleLayouts, EveryMalformedFixtureIsSkipped) {
    const std::filesystem::path folder = testsupport::sourceDir() / "tests/MiniGames/BubbleShooter/fixtures";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(storedCount(parse(testsupport::readFile(entry.path()))), 0) << entry.path().filename();
    }
    // Without this, an empty folder would let the test pass with nothing parsed.
    EXPECT_GE(files, 6);
}

TEST(BubbleLayouts, TheBoardStartsTwoThirdsDownTheLayoutAndNewRowsClimbAndWrap) {
    BubbleFixture game;
    // Layout 2 is 10 rows high: the 5-row board shows its rows 6 to 10 (10 lies outside).
    game.start(" set #_table $table_small\n set #_combination 2.7\n set #_new_bubbles_after 0\n", "",
               ";###2|10|10|0|6|1|3|7|2|9|9|1|5|5|0|\n;###1|10|10|0|6|3|\n");
    HoSceneBubbleShooter& bubbles = game.bubbles();
    ASSERT_EQ(bubbles.rows(), 5);
    // The combination 2.7 picks layout 2, and two thirds of its 10 rows, 6.67, are cut to 6.
    EXPECT_EQ(bubbles.layoutRow(), 6);
    ASSERT_NE(bubbles.field(0, 0).bubble, nullptr);
    EXPECT_EQ(bubbles.field(0, 0).bubble->colour, 1);
    ASSERT_NE(bubbles.field(3, 1).bubble, nullptr);
    EXPECT_EQ(bubbles.field(3, 1).bubble->colour, 2);
    EXPECT_EQ(bubbles.field(9, 3).bubble->colour, 1);
    // Four cells are listed, but the one at (5, 5) lies in the row just above those shown. It
    // enters with the first added row below, as kind 0 in column 5.
    EXPECT_EQ(bubbles.board().size(), 3u);
    // Rows 5, then past the lowest used row (5) the highest (9).
    const int expectedRows[3] = {5, 9, 8};
    const int expectedTop[3] = {0, -1, -1};
    for (int i = 0; i < 3; ++i) {
        bubbles.addNewRow();
        EXPECT_EQ(bubbles.layoutRow(), expectedRows[i]);
        const auto* top = bubbles.field(5, 0).bubble;
        EXPECT_EQ(top ? top->colour : -1, expectedTop[i]) << i;
    }
}

TEST(BubbleLayouts, ACombinationWithoutALayoutGivesRandomRows) {
    BubbleFixture game;
    // A layout is stored at index 1, so this also shows that a missing index does not fall back to
    // another layout.
    game.start(" set #_combination 100\n", "", ";###1|10|30|0|0|1|\n");
    EXPECT_FALSE(game.bubbles().isRowEmpty(0));
    EXPECT_FALSE(game.bubbles().isRowEmpty(2));
    EXPECT_TRUE(game.bubbles().isRowEmpty(3));
}
