/*
 * Runs boards tick by tick and checks how empty cells get their figures: from a spawner, from the
 * cell straight before them on the way down, or by a diagonal slide around a cell that feeds
 * nothing. The tests build a board from a text record or the default table, tick it, then read its
 * layout, its cells or its count of spawn events. Those counts are compared with a reading taken
 * after the build, so that only spawns from the ticks under test matter.
 */
#include "BoardFixture.h"

#include "MiniGames/Match3Engine/ESpawner.h"

#include <gtest/gtest.h>

using namespace NSMatch3;

namespace {

int figureCount(const ETable& board) {
    int count = 0;
    // A falling figure counts too, under whichever cell holds it at the moment, so a full count
    // does not mean that everything has landed.
    for (const EField& cell : board.cells)
        count += cell.figure ? 1 : 0;
    return count;
}

// Empties the cells of row j.
void emptyRow(ETable& board, int j) {
    // cellAt takes the column first. The cells may be empty already: the sequence test clears both
    // rows after turns that placed nothing as well.
    for (int k = 0; k < board.columns; ++k)
        board.releaseFigure(board.cellAt(k, j)->detachFigure());
}

} // namespace

TEST(ETableGravity, theDefaultBoardFillsFromTheTopOneCellPerArrivalClippedToItsCells) {
    // Slot 0's figures carry a decoration on their centre, clipped with them.
    BoardFixture fixture("", "O deco:da.png\nP figure_00\nI da.png\nW 6\nH 6\n");
    ETable& board = fixture.build(EInfoTable::makeDefault());
    // A slow fall spreads each entry over several ticks, so that the loop gets to see and draw
    // figures partly above the board.
    board.dropSpeed.setNumber(2);
    const int events = fixture.spawns();
    int arrivals = 0;
    bool sawEntering = false;
    // Ends once all 9 x 9 cells hold a figure; the 2000 ticks are a limit that turns a stuck board
    // into a failed count instead of an endless loop.
    for (int tick = 0; tick < 2000 && figureCount(board) < 81; ++tick) {
        fixture.ticks(1);
        // A spawner waits until the figure below it has moved on.
        for (int k = 0; k < 9; ++k) {
            const EField& top = *board.cellAt(k, 0);
            const EField& below = *board.cellAt(k, 1);
            EXPECT_FALSE(top.entering && below.entering) << tick;
            if (!top.entering)
                continue;
            sawEntering = true;
            // Nothing of the entering figure or its decoration shows above the board (y 50 in the frame), what is
            // inside does (the figure is drawn where the previous step left it).
            const int x = int(100 - 50 + 100.0f / 9 * (float(k) + 0.5f));
            // x is the middle of column k on screen: 55 for column 0, 144 for column 8. The twelve
            // rows from 38 to 49 reach a little further up than one cell, which is about 11 pixels
            // high.
            const std::vector<uint32_t> pixels = fixture.draw();
            for (int y = 38; y < 50; ++y) {
                ASSERT_EQ(BoardFixture::at(pixels, x, y), 0xFF000000u) << "column " << k << ", y " << y;
            }
            // Further up than this the figure may not reach the board's first pixel row yet, so a
            // black pixel there would prove nothing.
            if (top.moveY > -4) {
                EXPECT_NE(BoardFixture::at(pixels, x, 50), 0xFF000000u) << "column " << k;
            }
        }
        arrivals = fixture.spawns() - events;
    }
    EXPECT_TRUE(sawEntering);
    EXPECT_EQ(figureCount(board), 81);
    EXPECT_EQ(arrivals, 81) << "one event per figure placed";
}

TEST(ETableGravity, cellsFillStraightThenDiagonallyAroundWhatCannotFeedThem) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> settled;
    };
    const Case cases[] = {
        // Under a locked cell the slide pass takes from the +lateral side first.
        {"locked", {"0L2", "3.4"}, {"0L.", "324"}},
        {"locked, left only", {"0L.", "3.4"}, {".L.", "304"}},
        // A closed cell neither receives nor lets figures past it.
        {"closed", {"0", "c", "."}, {"0", ".", "."}},
        {"missing cell", {"1", "#", "."}, {"1", "#", "."}},
        {"straight", {"12", "..", ".."}, {"..", "..", "12"}},
    };
    // In the first case the 2 slides from column 2 into the gap under the locked cell, giving
    // "324"; with nothing on that side, the 0 comes from column 0 and gives "304".
    for (const Case& c : cases) {
        BoardFixture fixture;
        ETable& board = fixture.build(BoardFixture::record(c.rows));
        board.dropSpeed.setNumber(100);
        fixture.ticks(20);
        std::vector<std::string> expected = c.settled;
        // A locked cell holds figure 1, and layout() reports the figure rather than the lock, so
        // each 'L' is compared as '1'.
        for (std::string& row : expected)
            for (char& cell : row)
                cell = cell == 'L' ? '1' : cell;
        EXPECT_EQ(fixture.layout(), expected) << c.name;
    }
}

TEST(ETableGravity, aClosedCellNeverSpawns) {
    BoardFixture fixture;
    EInfoTable record = BoardFixture::record({"c", "."});
    // The spawner is complete, with its side enabled and a chance for slot 0, so the closed cell
    // is the one thing that can keep it from spawning.
    record.cell(0, 0).hasSpawner = true;
    record.cell(0, 0).spawnerEnabled[2] = true;
    record.cell(0, 0).chances[0] = 1;
    ETable& board = fixture.build(record);
    board.dropSpeed.setNumber(100);
    fixture.ticks(50);
    EXPECT_EQ(fixture.layout(), (std::vector<std::string>{".", "."}));
}

TEST(ETableGravity, turningTheBoardAwayFromItsSpawnersStopsThemAndFiguresFallTheOtherWay) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"sss", "...", "..."}));
    board.dropSpeed.setNumber(100);
    fixture.ticks(50);
    ASSERT_EQ(figureCount(board), 9);
    const int events = fixture.spawns();
    // The side is turned before row 0 is emptied, with no tick in between; otherwise the spawners
    // could refill the row and raise the count.
    board.dropSideValue.setNumber(0);
    emptyRow(board, 0);
    fixture.ticks(50);
    EXPECT_EQ(fixture.spawns(), events);
    // Six figures are left for nine cells. They fall toward row 0 and fill rows 0 and 1, so the
    // gap ends up in row 2.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(board.cellAt(k, 0)->figure, nullptr) << k;
        EXPECT_NE(board.cellAt(k, 1)->figure, nullptr) << k;
        EXPECT_EQ(board.cellAt(k, 2)->figure, nullptr) << k;
    }
}

TEST(ETableGravity, unfedColumnsAnswerOncePerCellAndTick) {
    BoardFixture fixture;
    std::vector<std::string> rows(20, std::string(20, '.'));
    ETable& board = fixture.build(BoardFixture::record(rows));
    for (int tick = 0; tick < 3; ++tick) {
        fixture.ticks(1); // a hang without the per-tick answers
        EXPECT_GT(board.fedAnswers, 0u);
        // 20 x 20 cells make 400, one answer for each cell; the same limit holds on each of the
        // three ticks, so the count must not build up between them.
        EXPECT_LE(board.fedAnswers, 400u);
    }
}

TEST(ESpawnerOnBoard, aLoopingSequenceSpawnsItsTurnsAndSkipsEmptyOnes) {
    BoardFixture fixture;
    EInfoTable record = BoardFixture::record({"s", "."});
    ECellInfo& spawnerCell = record.cell(0, 0);
    spawnerCell.useSequence = spawnerCell.loopSequence = true;
    spawnerCell.sequence[0] = 0;
    spawnerCell.sequence[1] = 1; // the other 28 turns stay -1: nothing
    ETable& board = fixture.build(record);
    std::string turns;
    for (int turn = 0; turn < 32; ++turn) {
        fixture.ticks(1);
        const EField& top = *board.cellAt(0, 0);
        // Kind ids start at 10 for slot 0, so an id of 11 is written as '1'.
        turns += top.figure ? char('0' + top.figure->kindId - 10) : '.';
        // Both cells are cleared so that no earlier figure can hold up the next turn: 32 ticks
        // then show 32 turns, the last two being the start of the second round.
        emptyRow(board, 0);
        emptyRow(board, 1);
    }
    EXPECT_EQ(turns, "01" + std::string(28, '.') + "01");
}

TEST(ESpawnerOnBoard, theSpawnEventRefusesOrReplacesTheFigure) {
    struct Case {
        const char* handler;
        const char* formals;
        int events;  // for one spawn
        char placed; // the slot left in the cell, '.' for none
    };
    const Case cases[] = {
        {" set %r -1\n", "%b %f %r", 12, '?'}, // the 12th figure stays
        {" set %r 3\n", "%b %f %r", 1, '3'},
        {" set %r 3\n", "%b %f", 1, '?'}, // an undeclared reference comes back as it was
        {" set #e_m3_return 0\n", "%b %f %r", 1, '.'},
        {" set %r 40\n", "%b %f %r", 1, '.'},
    };
    for (const Case& c : cases) {
        BoardFixture fixture(c.handler, "", c.formals);
        ETable& board = fixture.build(BoardFixture::record({"s", "."}));
        const int before = fixture.spawns();
        // A single tick gives the one cell one spawn, so more than one event means that the
        // handler's answer made the board ask again.
        board.tick();
        EXPECT_EQ(fixture.spawns() - before, c.events) << c.handler << c.formals;
        const EFigure* figure = board.cellAt(0, 0)->figure;
        if (c.placed == '.')
            EXPECT_EQ(figure, nullptr) << c.handler;
        else if (c.placed == '?')
            EXPECT_NE(figure, nullptr) << c.handler;
        else
            EXPECT_EQ(figure ? figure->kindId - 10 : -1, c.placed - '0') << c.handler;
        // Figures that were turned down must be given back: the count is 32 with an empty cell and
        // 33 with a filled one, even after eleven refusals.
        EXPECT_EQ(board.figuresInUse() - 32, figure ? 1 : 0) << "prototypes and markers, and the one figure";
    }
}
