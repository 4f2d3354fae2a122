/*
 * Runs whole boards in a real scene and checks how figures and the table behave over time:
 * sub-figures, pulses, sleeping, detaching, pooling and clearing. Each test builds a board from a
 * few rows of characters, changes a member or calls the table, ticks an exact number of times and
 * then inspects cells, figures or drawn pixels. Many expectations depend on the exact tick, where
 * 100 ticks make a second, so an extra tick in a helper would break them.
 */
#include "BoardFixture.h"

#include "Core/App/HoEngine.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace NSMatch3;

namespace {

// figure_00 carries two child decorations, left and right of it, 6 x 6 each.
const char* const kDecorations = "O deco_a:da.png\nP figure_00\nI da.png\nW 6\nH 6\nX 1\nK 0 14\n"
                                 "O deco_b:db.png\nP figure_00\nI db.png\nW 6\nH 6\nX 1\nK 0 -14\n";

} // namespace

TEST(EFigure, aTemplatesChildrenBecomeSubFiguresThatDrawWithEveryFigure) {
    BoardFixture fixture("", kDecorations);
    ETable& board = fixture.build(BoardFixture::record({"0"}));
    fixture.ticks(1);
    EFigure& figure = *board.cellAt(0, 0)->figure;
    EXPECT_NE(dynamic_cast<ESceneElement*>(&figure), nullptr);
    ASSERT_EQ(figure.subFigures.size(), 2u);
    const std::vector<uint32_t> pixels = fixture.draw();
    // The single cell is centred at (100, 100) and its figure covers 96 to 104. The decorations
    // sit 14 to either side, so 114 and 86 hit their middles, while (100, 90) lies above all
    // three.
    EXPECT_EQ(BoardFixture::at(pixels, 100, 100), BoardFixture::kColours[0]);
    EXPECT_EQ(BoardFixture::at(pixels, 114, 100), 0xFFFFFFFFu);
    EXPECT_EQ(BoardFixture::at(pixels, 86, 100), 0xFFFF00FFu);
    EXPECT_EQ(BoardFixture::at(pixels, 100, 90), 0xFF000000u);

    // A decoration is reached as a member of the figure under its element name. A name that
    // matches no decoration falls through to the element, whose own x is returned by address and
    // not as a copy.
    const EValue* child = figure.getMember(HoEngine::intern("deco_b"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->asElement(), &figure.subFigures[1]->element());
    EXPECT_EQ(figure.getMember(HoEngine::intern("x")), &figure.element().x) << "other names are the element's";
}

TEST(EFigure, aPulsePushesNearFiguresAwayAndTheySpringBack) {
    BoardFixture fixture;
    std::vector<std::string> rows(7, "0123401");
    ETable& board = fixture.build(BoardFixture::record(rows));
    board.cellAt(0, 0)->figure->getMember(HoEngine::intern("emit_pulse"))->setNumber(5);
    fixture.ticks(2);
    const float reach = std::sqrt(2.0f) * 50;
    const EField& origin = *board.cellAt(0, 0);
    for (const EField& cell : board.cells) {
        // The pulsing figure has no direction to be pushed in, so it is left out.
        if (&cell == &origin)
            continue;
        const float dx = cell.x - origin.x, dy = cell.y - origin.y;
        const EElement& figure = cell.figure->node();
        if (std::sqrt(dx * dx + dy * dy) < reach)
            EXPECT_GT(figure.x * dx + figure.y * dy, 0) << cell.column << ", " << cell.row << " moves away";
        else
            EXPECT_TRUE(figure.x == 0 && figure.y == 0) << cell.column << ", " << cell.row;
    }
    // The figures need time to swing back to rest. The pulse value must also have been used up,
    // since a value left standing would keep pushing them.
    fixture.ticks(300);
    for (const EField& cell : board.cells) {
        EXPECT_NEAR(cell.figure->node().x, 0, 0.01) << cell.column << ", " << cell.row;
        EXPECT_NEAR(cell.figure->node().y, 0, 0.01) << cell.column << ", " << cell.row;
    }
    EXPECT_EQ(origin.figure->emitPulse.number(), 0) << "once";
}

TEST(EFigure, sleepTimeKeepsAFigureBusyForItsTicks) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"0"}));
    EFigure& figure = *board.cellAt(0, 0)->figure;
    figure.getMember(HoEngine::intern("sleep_time"))->setNumber(0.3f);
    int busy = 0;
    // The cap of 100 stops the loop if the figure never wakes. The tick on which it wakes breaks
    // out before being counted, so a sleep of 0.3 seconds, or 30 ticks, gives 29.
    while (busy < 100) {
        fixture.ticks(1);
        if (figure.allowsSelect())
            break;
        ++busy;
    }
    EXPECT_EQ(busy, 29);
    EXPECT_TRUE(board.cellAt(0, 0)->isSelectable());
}

TEST(ETable, aDetachedFigureLeavesItsCellAsleepThenGoesBackToThePool) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"s", "."}));
    board.dropSpeed.setNumber(100);
    // At this speed 20 ticks are enough for a spawned figure to fall from the top cell into the
    // bottom one.
    fixture.ticks(20);
    EField& bottom = *board.cellAt(0, 1);
    EFigure* figure = bottom.figure;
    ASSERT_NE(figure, nullptr);
    const int inUse = board.figuresInUse();
    board.detachFigure(figure, 0.5f);
    EXPECT_EQ(bottom.figure, nullptr);
    EXPECT_EQ(figure->element().parent, &board.boardElement);
    int asleep = 0;
    // Half a second keeps the cell empty for 50 ticks, and the 51st brings the next figure in.
    // That last tick ends the loop without being counted.
    while (asleep < 100 && !bottom.figure) {
        fixture.ticks(1);
        asleep += bottom.figure ? 0 : 1;
    }
    EXPECT_EQ(asleep, 50);
    // The loop used 51 ticks and these 948 make 999, so the figure is still detached. The next
    // tick is the 1000th and returns it to the pool.
    fixture.ticks(1000 - 52);
    EXPECT_EQ(board.detached.size(), 1u);
    fixture.ticks(1);
    EXPECT_TRUE(board.detached.empty());
    EXPECT_EQ(board.figuresInUse(), inUse) << "the cell's new figure in, the detached one out";
    EXPECT_EQ(std::count(board.liveFigures.begin(), board.liveFigures.end(), figure), 0);
}

TEST(ETable, particleFiguresGiveTheirInstancesBackWhenTheBoardClears) {
    BoardFixture fixture("", "O figure_05:glow.particles\nW 8\nH 8\n");
    ASSERT_NE(fixture.scene->findElement(HoEngine::intern("figure_05"))->particleSystem, nullptr);
    EInfoTable record = BoardFixture::record({"..", ".."});
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k)
            record.cell(j, k).initialSlot = 5;
    HoParticlePools& pools = *fixture.scene->findElement(HoEngine::intern("figure_05"))->particlePools();
    ETable& board = fixture.build(record);
    // build fills in slots 0 to 4 alone, so the template of slot 5 is set by hand and the record
    // applied again to create the figures from it.
    board.templates[5] = fixture.scene->findElement(HoEngine::intern("figure_05"));
    board.setupFromRecord(record);
    fixture.ticks(3);
    std::vector<EFigure*> figures;
    for (EField& cell : board.cells) {
        ASSERT_NE(cell.figure->particleInstance, nullptr);
        // The pointers are kept here because clearing empties the cells, and the figures are
        // inspected afterwards.
        figures.push_back(cell.figure);
    }
    const int freeBefore = pools.freeInstances();
    board.clear();
    for (EFigure* figure : figures)
        EXPECT_EQ(figure->particleInstance, nullptr) << "given back, not kept for the figure's next use";
    EXPECT_GE(pools.freeInstances() - freeBefore, 5) << "four figures and the prototype";
}

TEST(ETable, aQuietCellGoesThroughTheLandingCheckEvery2000Ticks) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"0"}));
    EField& cell = *board.cellAt(0, 0);
    fixture.ticks(1998);
    EXPECT_FALSE(cell.skipDropEvent);
    // After 1998 ticks the counter is at -1999. The next tick runs the check and puts it back to
    // -1 instead of letting it reach -2000.
    EXPECT_EQ(cell.coolDown, -1999);
    fixture.ticks(1);
    EXPECT_EQ(cell.coolDown, -1) << "the first check, 1999 ticks after the reset";
    EXPECT_FALSE(cell.skipDropEvent) << "the check of the same tick raised nothing and cleared it";
}

TEST(ETable, collectedFiguresLiveUntilTheNextBoardTick) {
    BoardFixture fixture;
    ETable& board = fixture.build(BoardFixture::record({"01", "#0"}));
    // This figure comes from slot 1 but is collected under 3, so the search goes by the element's
    // index and not by the kind. Matches are listed row by row.
    board.cellAt(1, 0)->figure->element().index.setNumber(3);
    const EValueArray* zero = board.collectFigures(0);
    const EValueArray* three = board.collectFigures(3);
    ASSERT_EQ(zero->count(), 2);
    EXPECT_EQ((*zero)[0]->asElement(), &board.cellAt(0, 0)->figure->element());
    EXPECT_EQ((*zero)[1]->asElement(), &board.cellAt(1, 1)->figure->element());
    ASSERT_EQ(three->count(), 1);
    EXPECT_EQ((*three)[0]->asElement(), &board.cellAt(1, 0)->figure->element());
    // The tick recycles the lists, so zero and three must not be read after it and the figures
    // have to be collected again.
    fixture.ticks(1);
    const EValueArray* again = board.collectFigures(0);
    EXPECT_EQ(again->count(), 2) << "lists and items are recycled at the tick";
}

TEST(ETable, clearingGivesEveryFigureBackAndTheElementItsImage) {
    BoardFixture fixture;
    ESceneElement& element = *fixture.scene->findElement(HoEngine::intern("match3"));
    HoRenderable* own = element.renderable.get();
    ETable& board = fixture.build(BoardFixture::record({"s1", "2.", "#3"}));
    board.dropSpeed.setNumber(3);
    // Five ticks at this low speed followed by a detach mean that clearing has to deal with more
    // than figures resting in cells.
    fixture.ticks(5);
    board.detachFigure(board.cellAt(0, 1)->figure, 0);
    // Five cells can hold at most five figures, so a count above 32 shows that clearing must also
    // return figures held elsewhere.
    ASSERT_GT(board.figuresInUse(), 32);
    EXPECT_NE(element.renderable, own);
    board.clear();
    EXPECT_EQ(board.figuresInUse(), 0);
    EXPECT_TRUE(board.liveFigures.empty());
    EXPECT_TRUE(board.cells.empty());
    // While the board exists the element shows a different renderable. Its own one is expected
    // back once the board is destroyed.
    fixture.board.reset();
    EXPECT_EQ(element.renderable, own);
}
