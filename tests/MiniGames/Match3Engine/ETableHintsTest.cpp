#include "BoardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace NSMatch3;

namespace {

const char* const kIdleEvents = R"(
fun e_m3_on_idle_reset %b {
 print idle
}
fun e_m3_on_arrow_needed %b {
 print arrow
}
)";

bool anyMatch(ETable& board) {
    std::vector<EField*> out;
    for (EField& cell : board.cells)
        if (board.findMatches(cell, out, nullptr, false))
            return true;
    return false;
}

} // namespace

// An idle board with a move: the marker shows every "hint_time" ticks at 0.1, rises to full in
// ten ticks, fades after "hint_duration"; the arrow comes every "hint_down_arrow_time" ticks.
// Values whose whole part is 0 or less take the defaults.
TEST(ETableHints, theIdleTimelineFollowsTheBoardValues) {
    struct Case {
        float hintTime, arrowTime;
        int shows, arrows;
    };
    const Case cases[] = {{-1, -1, 1000, 500}, {0, 0, 1000, 500}, {300, 250, 300, 250}, {0.5f, -3, 1000, 500}};
    for (const Case& c : cases) {
        BoardFixture fixture("", "", "%b %f %r", kIdleEvents);
        ETable& board = fixture.build(BoardFixture::record({"010", "202", "343"}));
        if (c.hintTime >= -0.5f) {
            board.hintTime.setNumber(c.hintTime);
            board.hintDuration.setNumber(c.hintTime);
            board.hintDownArrowTime.setNumber(c.arrowTime);
        }
        fixture.game.printed();
        EValue& opacity = board.hintMarker->element().a;
        std::vector<int> arrows, idles, shows;
        float peak = 0;
        const int last = 2 * c.shows + 20;
        std::vector<int> expectedArrows;
        for (int at = c.arrows; at <= last; at += c.arrows)
            expectedArrows.push_back(at);
        for (int tick = 1; tick <= last; ++tick) {
            const float before = opacity.kind() == vtNumber ? opacity.number() : -1;
            fixture.ticks(1);
            for (const std::string& line : fixture.game.printed())
                (line == "arrow" ? arrows : idles).push_back(board.idleCount);
            const float now = opacity.number();
            if (now == 0.1f && before != 0.1f)
                shows.push_back(board.idleCount);
            if (board.idleCount == c.shows + 10)
                peak = now;
        }
        EXPECT_EQ(idles, std::vector<int>{1}) << c.hintTime;
        EXPECT_EQ(arrows, expectedArrows) << c.hintTime;
        EXPECT_EQ(shows, (std::vector<int>{c.shows, 2 * c.shows})) << c.hintTime;
        EXPECT_FLOAT_EQ(peak, 1) << c.hintTime;
    }
}

// Without any move the board remixes at idle tick 101: the arrow comes that tick (the counter
// is back at 0) and the idle event the next.
TEST(ETableHints, aBoardWithoutMovesRemixesAfterAHundredIdleTicks) {
    BoardFixture fixture("", "", "%b %f %r", kIdleEvents);
    ETable& board = fixture.build(BoardFixture::record({"01", "23"}));
    board.dropSpeed.setNumber(5);
    ASSERT_EQ(board.findHints(), 0);
    fixture.ticks(1);
    EXPECT_EQ(fixture.game.printed(), std::vector<std::string>{"idle"});
    fixture.ticks(99);
    EXPECT_TRUE(fixture.game.printed().empty());
    fixture.ticks(1);
    EXPECT_EQ(fixture.game.printed(), std::vector<std::string>{"arrow"});
    fixture.ticks(1);
    const std::vector<std::string> next = fixture.game.printed();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0], "idle");
}

// The only swap that makes a line moves the locked figure, which never moves: no hint, so the
// board remixes rather than point at it.
TEST(ETableHints, aLockedFigureIsInNoHint) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"0L0", "202", "343"}));
    EXPECT_EQ(board.findHints(), 0);
}

TEST(ETableHints, findHintsStopsAtTwentyCandidates) {
    BoardFixture fixture;
    // Rows "0010010010" over "1101101101": each 1 of the first swapped down makes two lines.
    std::vector<std::string> rows;
    for (int j = 0; j < 10; ++j)
        rows.push_back(j % 2 ? "1101101101" : "0010010010");
    ETable& board = fixture.build(BoardFixture::record(rows));
    EXPECT_EQ(board.findHints(), ETable::kMaxHints);
    // From the last cell toward the first.
    for (int i = 1; i < board.hintCount(); ++i)
        EXPECT_GE(board.hints()[i - 1].cell, board.hints()[i].cell);
    EXPECT_GE(board.hints()[ETable::kMaxHints - 1].cell->row, 5) << "stopped before the first rows";
}

// A remix exchanges figures wherever the exchange makes no line, so a board without lines has
// none after it.
TEST(ETableHints, aRemixMovesFiguresWithoutMakingLines) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"012340", "123401", "234012", "340123", "401234", "012340"}));
    board.dropSpeed.setNumber(5);
    ASSERT_FALSE(anyMatch(board));
    const std::vector<std::string> before = fixture.layout();
    board.remix();
    fixture.ticks(60);
    EXPECT_NE(fixture.layout(), before);
    EXPECT_FALSE(anyMatch(board));
    for (const EField& cell : board.cells)
        EXPECT_EQ(cell.moveState, EField::kRest);
}
