/*
 * Builds small boards from text records and checks how the table places figures, moves them, turns
 * its drop side, spreads light and reports to the script. Most tests build a board through
 * BoardFixture, set a few members, run a fixed number of ticks and read the cells back. The EField
 * tests partly bypass the ticks: they call pullFigure() and moveStep() directly, so one state
 * change can be seen at a time. A cell's moveX and moveY are the distance its figure still stands
 * from the cell's centre.
 */
#include "BoardFixture.h"

#include "Core/App/HoEngine.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace NSMatch3;

TEST(ETable, aRecordPlacesItsCellsAndInitialFiguresAndAnnouncesEveryCell) {
    BoardFixture fixture;
    const std::vector<std::string> rows = {"0123401", "2.....3", "4.C.c.0", "1.....2", "3..L..4", "0.....1", "2340123"};
    ETable& board = fixture.build(BoardFixture::record(rows));
    EXPECT_NE(dynamic_cast<EElement*>(&board), nullptr);
    EXPECT_NE(dynamic_cast<HoScriptFunction*>(&board), nullptr);
    ASSERT_EQ(board.cells.size(), 49u);
    const float cell = 100.0f / 7;
    for (int j = 0; j < 7; ++j)
        for (int k = 0; k < 7; ++k) {
            // The board is 100 units wide around its own origin, so a cell is 14.29 and the
            // centres run from -42.86 in column 0 through 0 in column 3.
            EXPECT_NEAR(board.cellAt(k, j)->x, -50 + cell / 2 + float(k) * cell, 1e-4) << k << ", " << j;
            EXPECT_NEAR(board.cellAt(k, j)->y, -50 + cell / 2 + float(j) * cell, 1e-4) << k << ", " << j;
        }
    // Compared with the record, 'C' reads back as figure 0, 'c' as an empty cell and 'L' as figure
    // 1.
    const std::vector<std::string> placed = {"0123401", "2.....3", "4.0...0", "1.....2", "3..1..4", "0.....1", "2340123"};
    EXPECT_EQ(fixture.layout(), placed) << "the closed cell keeps its figure";

    // One event per existing cell in index order, with the figure or none.
    ASSERT_EQ(fixture.spawns(), 49);
    const EValueArray* seen = fixture.scene->findVariable(HoEngine::intern("#seen"))->value->asArray();
    ASSERT_NE(seen, nullptr);
    for (int i = 0; i < 49; ++i) {
        const EField& at = board.cells[size_t(i)];
        const EValue* argument = arrayItem(seen, i);
        const ESceneElement* expected = at.figure ? &at.figure->element() : nullptr;
        EXPECT_EQ(argument ? argument->asElement() : nullptr, expected) << i;
        EXPECT_EQ(at.moveState, EField::kRest) << "initial figures neither fall nor land";
    }

    // Figures stand at their cells' centres in the scene, and their members name the cell.
    fixture.ticks(1);
    EFigure& figure = *board.cellAt(3, 4)->figure;
    // Column 3 has its centre 3.5 cells from the left edge: 50 + 50 = 100. Row 4 gives 50 + 64.29
    // = 114.29.
    EXPECT_NEAR(EValue::readNumber(&figure.element().transform.x), 100 - 50 + cell * 3.5f, 1e-3);
    EXPECT_NEAR(EValue::readNumber(&figure.element().transform.y), 100 - 50 + cell * 4.5f, 1e-3);
    EXPECT_EQ(EValue::readNumber(&figure.element().x), 0) << "the placement is added only for the update";
    EXPECT_EQ(figure.getMember("column")->number(), 3);
    EXPECT_EQ(figure.getMember("row")->number(), 4);
    // This is the 'L' cell. Its kind is 11 although layout() shows it as 1.
    EXPECT_EQ(figure.kindId, 11);
}

TEST(ETable, figuresMoveByTheDropSpeedOnly) {
    // A spawned figure starts one cell upstream; without a usable speed it stays there.
    const float cell = 100.0f / 3;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float speed : {nan, -5.0f, 0.0f, inf}) {
        BoardFixture fixture;
        ETable& board = fixture.build(BoardFixture::record({"s", ".", "."}));
        // NaN marks the case that leaves dropSpeed as the fixture built it; the other three are
        // written to the member.
        if (!std::isnan(speed))
            board.dropSpeed.setNumber(speed);
        fixture.ticks(30);
        const EField& top = *board.cellAt(0, 0);
        ASSERT_NE(top.figure, nullptr) << speed;
        EXPECT_TRUE(top.entering) << speed;
        // Compared exactly, because a figure without a usable speed must not move by even a
        // rounding error in 30 ticks.
        EXPECT_EQ(top.moveY, -cell) << speed;
    }
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"s", ".", "."}));
    board.dropSpeed.setNumber(5);
    // This tick spawns the figure at -33.33 without moving it, so the loop below counts its steps
    // from 1.
    fixture.ticks(1);
    const EField& top = *board.cellAt(0, 0);
    for (int tick = 1; tick <= 6; ++tick) {
        fixture.ticks(1);
        EXPECT_NEAR(top.moveY, -cell + 5.0f * float(tick), 1e-3) << tick;
    }
    fixture.ticks(1); // 3.3 left: arrived, and the cell below takes it on
    EXPECT_EQ(top.figure, nullptr);
    EXPECT_FALSE(top.entering);
    EXPECT_EQ(board.cellAt(0, 1)->moveState, EField::kFalling);
    // The figure starts a whole cell upstream of its new cell. What was left of the last step, 5 -
    // 3.33 = 1.67, is not carried over.
    EXPECT_NEAR(board.cellAt(0, 1)->moveY, -cell, 1e-3);
}

TEST(ETable, theDropSideValueTurnsTheBoardWithoutClearingIt) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"0..", "...", "..."}));
    // More than the cell size of 33.3, so a figure needs no long run of ticks to cross a cell and
    // ten are enough for two cells.
    board.dropSpeed.setNumber(100);
    EFigure* figure = board.cellAt(0, 0)->figure;
    board.dropSideValue.setNumber(1);
    fixture.ticks(10);
    EXPECT_EQ(fixture.layout(), (std::vector<std::string>{"..0", "...", "..."}));
    // The same pointer shows that the figure travelled to the right edge and was not removed and
    // spawned again.
    EXPECT_EQ(board.cellAt(2, 0)->figure, figure);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fraction is dropped and the rest wraps into 0 to 3: -6.5 becomes -6, and -6 + 8 = 2; 5 -
    // 4 = 1. Huge values must end in range too, and 1e30 gives 0. NaN gives 2, whatever side was
    // set before.
    const std::pair<float, int> sides[] = {{-1, 3}, {-6.5f, 2}, {5, 1}, {nan, 2}, {1e30f, 0}, {-1e30f, 0}};
    for (auto [value, side] : sides) {
        board.dropSideValue.setNumber(value);
        fixture.ticks(1);
        EXPECT_EQ(board.dropSide, side) << value;
    }
    // Text that is no number ends at side 2, as NaN does. The last side in the loop was 0, so 2
    // cannot be left over from it.
    board.dropSideValue.setText("up");
    fixture.ticks(1);
    EXPECT_EQ(board.dropSide, 2);
}

TEST(EField, pullingMovesOrExchangesFiguresThroughTheMoveStates) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"01", ".."}));
    board.dropSpeed.setNumber(100);
    EField& left = *board.cellAt(0, 0);
    EField& right = *board.cellAt(1, 0);
    EFigure* zero = left.figure;
    EFigure* one = right.figure;
    // A swap: both cells take the first leg, and the figures start from where they were.
    left.pullFigure(right, false);
    EXPECT_EQ(left.figure, one);
    EXPECT_EQ(right.figure, zero);
    EXPECT_EQ(left.moveState, EField::kSwap);
    EXPECT_EQ(right.moveState, EField::kSwap);
    // Cells are 50 wide. The figure now in the left cell came from the right and so starts at +50;
    // the other starts at -50.
    EXPECT_NEAR(left.moveX, 50, 1e-3);
    EXPECT_NEAR(right.moveX, -50, 1e-3);
    // The member follows the new cell at once, while the figure is still drawn on its way.
    EXPECT_EQ(one->getMember("column")->number(), 0);

    struct Step {
        int32_t state;
        int32_t next;
        bool lands;
    };
    // Each row is one moveStep() with nothing left to travel. The two delays lead to kLanded one
    // after the other, and only leaving kLanded counts as a landing.
    const Step steps[] = {
        {EField::kSwap, EField::kSwapDone, false}, {EField::kSwapBack, EField::kRest, false},
        {EField::kDelay1, EField::kDelay2, false}, {EField::kDelay2, EField::kLanded, false},
        {EField::kLanded, EField::kRest, true},
    };
    for (const Step& step : steps) {
        EField& cell = *board.cellAt(0, 1);
        // One cell serves all the steps, so the landed list and the effects are emptied first;
        // otherwise a landing could be counted for a later row.
        board.landed.clear();
        cell.deleteEffects();
        cell.moveState = step.state;
        // With both offsets at zero the figure has arrived, so the step goes straight to the
        // change of state.
        cell.moveX = cell.moveY = 0;
        cell.moveStep(1);
        EXPECT_EQ(cell.moveState, step.next) << step.state;
        EXPECT_EQ(!board.landed.empty(), step.lands) << step.state;
        EXPECT_EQ(!cell.effects().empty(), step.lands) << "a landing bounces";
    }
    // Both legs done: without a line the figures go back, both cells returning.
    left.moveState = right.moveState = EField::kSwapDone;
    // Only the left cell is stepped, yet both cells must change: one call exchanges the figures
    // and sends the pair back.
    left.moveStep(1);
    EXPECT_EQ(left.moveState, EField::kSwapBack);
    EXPECT_EQ(right.moveState, EField::kSwapBack);
    EXPECT_EQ(left.figure, zero);
    EXPECT_EQ(right.figure, one);
}

TEST(EField, lightRunsDiagonallyAwayFromItsStart) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"000", "000", "000"}));
    EField& corner = *board.cellAt(0, 0);
    corner.lightCounter = corner.lightLength = 20;
    fixture.ticks(7); // at 14 = 0.7 x 20 it is passed on, and the neighbours tick once more
    EXPECT_EQ(board.cellAt(1, 0)->lightCounter, 19);
    EXPECT_EQ(board.cellAt(0, 1)->lightCounter, 19);
    // A counter below zero marks a cell the light has not reached.
    EXPECT_LT(board.cellAt(1, 1)->lightCounter, 0) << "not yet";
    // Six more ticks take the neighbours from 19 to 13, past the 14 at which light is passed on,
    // so the next diagonal is lit.
    fixture.ticks(6);
    EXPECT_GT(board.cellAt(1, 1)->lightCounter, 0);
    EXPECT_GT(board.cellAt(2, 0)->lightCounter, 0);
}

TEST(ETable, theBoardTellsTheScriptWhenItIdlesAndWhenASelectionIsDropped) {
    // The script counts the idle calls in #idle and keeps the figure of a dropped selection in
    // #dropped.
    BoardFixture fixture("", "", "%b %f %r",
                         "fun e_m3_on_idle_reset %b {\n add #idle 1\n}\n"
                         "fun e_m3_on_diselect %b %f {\n set #dropped %f\n}\n");
    ETable& board = fixture.build(BoardFixture::record({"s", "."}));
    board.dropSpeed.setNumber(100);
    fixture.ticks(1);
    EXPECT_EQ(fixture.number("#idle"), 1) << "the first tick";
    fixture.ticks(50); // moves and spawns keep the board busy, then it settles
    const float settled = fixture.number("#idle");
    EXPECT_GT(settled, 1);
    fixture.ticks(50);
    EXPECT_EQ(fixture.number("#idle"), settled) << "once per return to idle";
    // Emptying the lower cell makes the board busy again, since the figure above has to fall and a
    // new one has to spawn. Settling after that must raise the count.
    board.releaseFigure(board.cellAt(0, 1)->detachFigure());
    fixture.ticks(50);
    EXPECT_GT(fixture.number("#idle"), settled);

    EFigure* figure = board.cellAt(0, 0)->figure;
    // Only selectedFigure is set, with no selectedCell. The next tick clears it and hands its
    // element to the script.
    board.selectedFigure = figure;
    fixture.ticks(1);
    EXPECT_EQ(board.selectedFigure, nullptr);
    const EValue* dropped = fixture.scene->findVariable(HoEngine::intern("#dropped"))->value;
    EXPECT_EQ(dropped->asElement(), &figure->element());
    EXPECT_FALSE(board.selectionMarker->element().visible);
    // The marker follows selectedCell: a cell alone makes it visible and becomes its parent.
    board.selectedCell = board.cellAt(0, 1);
    fixture.ticks(1);
    EXPECT_TRUE(board.selectionMarker->element().visible);
    EXPECT_EQ(board.selectionMarker->node().parent, board.cellAt(0, 1));
}
