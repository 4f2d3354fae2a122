/*
 * Checks the board's rules on small boards written as text, with Match3Setup in place of a running
 * game. A layout is turned into a scene, a figure is destroyed or given an effect, and the outcome
 * is read either at once, through fates(), or as a layout after settle(). Kinds added to the
 * setup's board need rebuild() before the scene knows them. Loops that wait for an effect are
 * capped, so an effect that never ends fails its test instead of hanging it.
 */
#include "Match3BoardFixture.h"

#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "Platform/System/KRandom.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Rows = std::vector<std::string>;

namespace {

// What destruction has in store for a figure: 'x' removal, 'S' a change of kind, else its kind.
char fate(const Match3Figure* figure) {
    if (!figure)
        return '.';
    if (!figure->destroying)
        return char('0' + int(figure->kindIndex));
    // Follows the followUp chains as well, because a change of kind may be waiting behind another
    // effect and would otherwise look like a plain removal.
    for (const auto& effect : figure->effects)
        for (const HoScenesMatch3::Effect* e = effect.get(); e; e = e->followUp.get())
            if (e->kind == HoScenesMatch3::Effect::kChangeFigure)
                return 'S';
    return 'x';
}

// Has to be read right after the destruction, before a tick: it looks at effects still pending,
// which are gone once they have run.
Rows fates(Match3Setup& setup) {
    Rows rows;
    for (int row = 0; row < setup.scene->rows(); ++row) {
        std::string text;
        for (int column = 0; column < setup.scene->columns(); ++column)
            text += fate(setup.at(column, row));
        rows.push_back(text);
    }
    return rows;
}

// The first pattern whose every step lands on a still figure of the tested one's colour other
// than itself, walked step by step; -1 when none.
int walkedPattern(const HoScenesMatch3& scene, const Match3Figure* figure, int column, int row) {
    // The order of the patterns is their priority: a longer shape listed earlier wins over a
    // shorter one that fits too, and the index returned is what matchAt() must return.
    for (int pattern = 0; pattern < HoScenesMatch3::kPatternCount; ++pattern) {
        int c = column, r = row;
        bool fits = true;
        for (int step = 0; step < HoScenesMatch3::kPatternSteps && fits; ++step) {
            // Steps add up: each is an offset from the cell reached by the step before, not from
            // the tested cell.
            c += HoScenesMatch3::kPatterns[pattern][step][0];
            r += HoScenesMatch3::kPatterns[pattern][step][1];
            const Match3Cell* cell = scene.cellAt(c, r);
            // The figure is also tried at cells it does not stand on, while its own cell still
            // holds it. Counting it there would use one figure twice in a line.
            fits = cell && cell->occupied && cell->figure && cell->figure != figure &&
                   cell->figure->color == figure->color && !cell->figure->moving;
        }
        if (fits)
            return pattern;
    }
    return -1;
}

} // namespace

TEST(Match3Rules, MatchAtFindsTheFirstPatternThatAStepByStepWalkFinds) {
    // Random 6 x 6 boards of two or three colours with holes and moving figures, every figure
    // tested at every cell.
    std::mt19937 random(89);
    // Counts the places where a pattern was found, to show at the end that the comparison was not
    // just -1 against -1.
    int matched = 0;
    for (int round = 0; round < 40; ++round) {
        // Alternates between two and three colours; fewer colours give more matches, more colours
        // give more near misses. The fixed seed makes the same boards in each run.
        const int colours = 2 + round % 2;
        Rows layout(6, std::string(6, '.'));
        for (std::string& line : layout)
            for (char& cell : line)
                cell = random() % 8 == 0 ? '.' : char('0' + random() % unsigned(colours));
        Match3Setup setup(layout);
        setup.scene->tick();
        // Set after the tick, so that the scene's own step cannot overwrite the flags. About one
        // figure in ten is marked as moving and must break a pattern.
        for (int i = 0; i < setup.scene->cellCount(); ++i)
            if (Match3Figure* figure = setup.scene->cells()[i].figure)
                figure->moving = random() % 10 == 0;
        for (int i = 0; i < setup.scene->cellCount(); ++i) {
            const Match3Figure* figure = setup.scene->cells()[i].figure;
            if (!figure)
                continue;
            // Goes one cell beyond the board on all sides, where matchAt() must answer -1 rather
            // than read a neighbouring row.
            for (int row = -1; row <= 6; ++row)
                for (int column = -1; column <= 6; ++column) {
                    const int expected = column < 0 || row < 0 || column >= 6 || row >= 6
                                             ? -1
                                             : walkedPattern(*setup.scene, figure, column, row);
                    ASSERT_EQ(setup.scene->matchAt(figure, column, row), expected)
                        << "round " << round << " at " << column << "," << row;
                    matched += expected >= 0;
                }
        }
    }
    EXPECT_GT(matched, 1000);
}

// The tested figure is 'T' (kind 0, like the '0's); kind 6 is the special kind of colour 1.
TEST(Match3Rules, PatternsRemoveTheirFiguresAndMakeSpecials) {
    // The tested place matters: "T000" loses three and keeps the fourth, while "0T00" loses all
    // four and turns the tested one special. In the last case T has index 4 in row order and the
    // two '0's have 2 and 3, so plain index arithmetic would see a line there.
    const struct {
        const char* name;
        Rows layout;
        Rows expected;
    } cases[] = {
        {"line of 3", {"T00"}, {"xxx"}},
        {"line of 4 from its end", {"T000"}, {"xxx0"}},
        {"line of 4 from its second", {"0T00"}, {"xSxx"}},
        {"line of 5 from its middle", {"00T00"}, {"xxSxx"}},
        {"line of 5 from its second", {"0T000"}, {"xSxx0"}},
        {"L", {"T00", "0..", "0.."}, {"Sxx", "x..", "x.."}},
        {"T", {"0T0", ".0.", ".0."}, {"xSx", ".x.", ".x."}},
        {"six", {"0..", "T00", "0..", "0.."}, {"x..", "Sxx", "x..", "x.."}},
        {"seven", {"0..", "0..", "T00", "0..", "0.."}, {"x..", "x..", "Sxx", "x..", "x.."}},
        {"no wrap over the left edge", {"..00", "T..."}, {"..00", "0..."}},
    };
    for (const auto& test : cases) {
        // The cases are const, so the 'T' is replaced in a copy, after its cell has been noted.
        Rows layout = test.layout;
        int testedColumn = 0, testedRow = 0;
        for (size_t row = 0; row < layout.size(); ++row)
            if (size_t column = layout[row].find('T'); column != std::string::npos) {
                layout[row][column] = '0';
                testedColumn = int(column);
                testedRow = int(row);
            }
        Match3Setup setup(layout);
        // The plain kinds take indices 0 to 5, so this one becomes kind 6, and the rebuild makes
        // it available to destroyMatch().
        setup.board->addKind(1, kFigureSpecial);
        setup.rebuild();
        setup.scene->destroyMatch(setup.at(testedColumn, testedRow));
        EXPECT_EQ(fates(setup), test.expected) << test.name;
    }
}

TEST(Match3Rules, ASpecialChangeEndsInTheSpecialKindAndShakesTheTableOnce) {
    Match3Setup setup({"0000#", "1010#", "#####"});
    setup.board->addKind(1, kFigureSpecial);
    setup.rebuild();
    setup.scene->tick();
    // Two changes into specials: one shake, made longer for the second.
    setup.scene->destroyMatch(setup.at(1, 0));
    // With true and a figure type the figure is changed, not removed; elsewhere here false and 0
    // ask for a plain removal.
    setup.scene->destroyFigure(setup.at(1, 1), true, kFigureSpecial);
    // Noted before the shake starts moving the table, for the comparison at the end.
    const float tableX = setup.board->table->x.number();
    ASSERT_GT(setup.settle(), 0);
    setup.scene->stepBoardEffects(); // as the scene's drawing does
    // Both changed figures show kind 6. The three emptied cells stay empty, since there is no
    // spawner, and the walls in the last row hold the rest up.
    EXPECT_EQ(setup.layout(), (Rows{".6..#", "1610#", "#####"}));
    ASSERT_NE(setup.scene->runningTableShake(), nullptr);
    EXPECT_EQ(setup.scene->runningTableShake()->duration, 75);
    EXPECT_EQ(setup.scene->boardEffects().size(), 1u);
    // 100 steps outlast the duration of 75, so the shake must have ended and put the table back
    // exactly.
    for (int tick = 0; tick < 100; ++tick) {
        setup.scene->tick();
        setup.scene->stepBoardEffects();
    }
    EXPECT_EQ(setup.scene->runningTableShake(), nullptr);
    EXPECT_EQ(setup.board->table->x.number(), tableX);
}

TEST(Match3Rules, FallsSlideOnlyWhereNothingWouldComeFromAbove) {
    // (1, 0) is blocked below; (0, 1) fills from the spawner above it, (2, 1) from nothing.
    Match3Setup setup({"s0#", ".1.", "234"}, 6, 0);
    // The pointer is kept to prove that this very figure moved to (2, 1), not that a new one of
    // the same kind appeared there.
    Match3Figure* faller = setup.at(1, 0);
    setup.settle();
    EXPECT_EQ(setup.at(2, 1), faller);
    EXPECT_EQ(setup.at(1, 0), nullptr);
}

TEST(Match3Rules, AFallerOverAPassableFigureSendsItBackToThePool) {
    Match3Setup setup({"0", "6"});
    setup.board->addKind(9, kFigurePassable);
    setup.rebuild();
    setup.settle();
    EXPECT_EQ(setup.layout(), (Rows{".", "0"}));
    int free = 0;
    // One figure is left on the board, so all others in the pool must be free; a passable one that
    // was merely overwritten would still count as in use.
    for (const Match3Figure& figure : setup.scene->pool())
        free += figure.free ? 1 : 0;
    EXPECT_EQ(free, int(setup.scene->pool().size()) - 1);
}

TEST(Match3Rules, TutorialRefillsTakeFixedPositionsAndStagesEndByDestructions) {
    // Six kinds of 100 chances each: position p is kind p / 100.
    Match3Setup column({"s", ".", ".", ".", ".", ".", ".", ".", "."}, 6, 100);
    for (int stage = 1; stage <= 3; ++stage)
        column.board->setNumber(("tutorial" + std::to_string(stage)).c_str(), float(column.board->addKind(0, 0, 0)));
    column.rebuild();
    column.settle();
    // The first refill falls to the bottom, so the order of drawing reads upwards: 1, 0, 2, 5, 5,
    // 0, 3, 1, 0.
    EXPECT_EQ(column.layout(), (Rows{"0", "1", "3", "0", "5", "5", "2", "0", "1"}));
    EXPECT_TRUE(column.scene->tutorialActive());

    // One spawner over a wall: each destruction of its figure is followed by a refill.
    Match3Setup cell({"s", "#"}, 6, 100);
    for (int stage = 1; stage <= 3; ++stage)
        cell.board->setNumber(("tutorial" + std::to_string(stage)).c_str(), float(cell.board->addKind(0, 0, 0)));
    cell.rebuild();
    cell.settle();
    // The rows sit on both sides of each change: the first stage ends with the 3rd destruction,
    // the second with the 7th and the third with the 12th, so they last 3, 4 and 5 destructions.
    const struct {
        int destroyed;
        bool first, second, third;
    } stages[] = {{2, true, true, true}, {3, false, true, true}, {6, false, true, true},
                  {7, false, false, true}, {11, false, false, true}, {12, false, false, false}};
    int destroyed = 0;
    for (const auto& stage : stages) {
        // The count carries over from row to row: going from 3 to 6 destroys three more figures.
        // settle() must bring the refill before at(0, 0) is asked again.
        while (destroyed < stage.destroyed) {
            cell.scene->destroyFigure(cell.at(0, 0), false, 0);
            ++destroyed;
            cell.settle();
        }
        EXPECT_EQ(cell.scene->tutorialFigure(1) != nullptr, stage.first) << stage.destroyed;
        EXPECT_EQ(cell.scene->tutorialFigure(2) != nullptr, stage.second) << stage.destroyed;
        EXPECT_EQ(cell.scene->tutorialFigure(3) != nullptr, stage.third) << stage.destroyed;
    }
    // The third figure is gone already, but tutorialActive() is asked after one more tick.
    cell.scene->tick();
    EXPECT_FALSE(cell.scene->tutorialActive());
}

TEST(Match3Rules, ShakesAndBouncesEndWhereTheyStarted) {
    Match3Setup setup({"0"});
    setup.scene->tick();
    Match3Figure& figure = *setup.at(0, 0);
    const float x = figure.x, y = figure.y;
    // The reach is the furthest distance to the right of the start; the smaller amount has the
    // larger reach.
    const struct {
        int amount;
        float reach;
    } shakes[] = {{5, 12}, {2, 15}};
    for (const auto& shake : shakes) {
        HoScenesMatch3::addEffect(figure, setup.scene->makeEffect<HoScenesMatch3::EffectShake>(&figure, shake.amount));
        float furthest = 0;
        for (int step = 0; step < 200 && !figure.effects.empty(); ++step) {
            setup.scene->stepBoard();
            furthest = std::max(furthest, figure.x - x);
        }
        EXPECT_TRUE(figure.effects.empty()) << shake.amount;
        EXPECT_FLOAT_EQ(figure.x, x) << shake.amount;
        EXPECT_FLOAT_EQ(furthest, shake.reach) << shake.amount;
    }
    HoScenesMatch3::addEffect(figure, setup.scene->makeEffect<HoScenesMatch3::EffectPingPong>(&figure, 15.0f, 15.0f));
    float highest = y;
    for (int step = 0; step < 500 && !figure.effects.empty(); ++step) {
        setup.scene->stepBoard();
        // Up is towards smaller y, so the highest point is the minimum.
        highest = std::min(highest, figure.y);
    }
    EXPECT_TRUE(figure.effects.empty());
    EXPECT_EQ(figure.y, y);
    EXPECT_LE(highest, y - 15);
    // A bounce that never rises is over at once.
    HoScenesMatch3::addEffect(figure, setup.scene->makeEffect<HoScenesMatch3::EffectPingPong>(&figure, 15.0f, 0.0f));
    setup.scene->stepBoard();
    EXPECT_TRUE(figure.effects.empty());
    EXPECT_EQ(figure.y, y);
    // Every bounce ends, also one too slow to reach its offset (v (v + 1) / 2 at or below it).
    const struct {
        // Speed 5 gives 5 x 6 / 2 = 15, just the offset; speed 4 gives 10 and falls short of it;
        // speed 6 gives 21 and passes it. The pairs 6 and 3, and 10 and 4, are exact hits as well.
        float offset, speed;
    } bounces[] = {{15, 5}, {15, 4}, {15, 1}, {15, 0.5f}, {6, 3}, {10, 4}, {400, 2}, {15, 6}, {1, 15}};
    for (const auto& bounce : bounces) {
        HoScenesMatch3::addEffect(
            figure, setup.scene->makeEffect<HoScenesMatch3::EffectPingPong>(&figure, bounce.offset, bounce.speed));
        int steps = 0;
        for (; steps < 20000 && !figure.effects.empty(); ++steps)
            setup.scene->stepBoard();
        EXPECT_TRUE(figure.effects.empty()) << bounce.offset << " at " << bounce.speed;
        // Compared exactly, not with a float tolerance: a remainder left by one bounce would shift
        // the start of the next, as all of them use the same figure.
        EXPECT_EQ(figure.y, y) << bounce.offset << " at " << bounce.speed;
    }
}
