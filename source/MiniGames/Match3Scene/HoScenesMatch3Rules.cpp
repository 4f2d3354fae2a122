// The board rules: matches, destruction, swaps, falls, refills, hints and the board step.
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"

#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Script/HoSceneCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

// Steps from the tested cell, then (count of the other figures, type of the kind it turns into).
const int8_t HoScenesMatch3::kPatterns[kPatternCount][kPatternSteps + 1][2] = {
    {{0, 1}, {0, 1}, {0, -3}, {0, -1}, {1, 2}, {1, 0}, {6, 16}},
    {{-1, 0}, {-1, 0}, {2, -2}, {0, 1}, {1, 1}, {1, 0}, {6, 16}},
    {{0, -1}, {0, -1}, {-1, 2}, {-1, 0}, {2, 1}, {0, 1}, {6, 16}},
    {{-1, 0}, {-1, 0}, {2, 1}, {0, 1}, {1, -2}, {1, 0}, {6, 16}},
    {{0, -1}, {1, 1}, {1, 0}, {-2, 1}, {0, 1}, {0, 0}, {5, 16}},
    {{0, 1}, {0, -2}, {0, -1}, {1, 2}, {1, 0}, {0, 0}, {5, 16}},
    {{-1, 0}, {2, 0}, {1, 0}, {-2, 1}, {0, 1}, {0, 0}, {5, 16}},
    {{-1, 0}, {-1, 0}, {3, 0}, {-1, 1}, {0, 1}, {0, 0}, {5, 16}},
    {{-1, 0}, {2, 0}, {1, 0}, {-2, -1}, {0, -1}, {0, 0}, {5, 16}},
    {{1, 0}, {-2, 0}, {-1, 0}, {2, -1}, {0, -1}, {0, 0}, {5, 16}},
    {{0, -1}, {0, 2}, {0, 1}, {-1, -2}, {-1, 0}, {0, 0}, {5, 16}},
    {{-1, 0}, {-1, 0}, {2, -1}, {0, -1}, {0, 3}, {0, 0}, {5, 16}},
    {{1, 0}, {1, 0}, {-2, 1}, {0, 1}, {0, 0}, {0, 0}, {4, 16}},
    {{-1, 0}, {-1, 0}, {2, 1}, {0, 1}, {0, 0}, {0, 0}, {4, 16}},
    {{0, -1}, {0, -1}, {1, 2}, {1, 0}, {0, 0}, {0, 0}, {4, 16}},
    {{-1, 0}, {-1, 0}, {2, -1}, {0, -1}, {0, 0}, {0, 0}, {4, 16}},
    {{-1, 0}, {2, 0}, {-1, 1}, {0, 1}, {0, 0}, {0, 0}, {4, 16}},
    {{0, -1}, {0, 2}, {1, -1}, {1, 0}, {0, 0}, {0, 0}, {4, 16}},
    {{-1, 0}, {2, 0}, {-1, -1}, {0, -1}, {0, 0}, {0, 0}, {4, 16}},
    {{0, -1}, {0, 2}, {-1, -1}, {-1, 0}, {0, 0}, {0, 0}, {4, 16}},
    {{0, -1}, {0, -1}, {0, 3}, {0, 1}, {0, 0}, {0, 0}, {4, 16}},
    {{-1, 0}, {-1, 0}, {3, 0}, {1, 0}, {0, 0}, {0, 0}, {4, 16}},
    {{-1, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {3, 16}},
    {{-1, 0}, {-1, 0}, {3, 0}, {0, 0}, {0, 0}, {0, 0}, {3, 16}},
    {{0, -1}, {0, 2}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {3, 16}},
    {{0, -1}, {0, -1}, {0, 3}, {0, 0}, {0, 0}, {0, 0}, {3, 16}},
    {{1, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 0}},
    {{-1, 0}, {2, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 0}},
    {{-1, 0}, {-1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 0}},
    {{0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 0}},
    {{0, -1}, {0, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 0}},
    {{0, -1}, {0, -1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 0}},
};

// Positions in dropTable_, used up in order by refillStep_ while the tutorial is active, so which
// kind falls depends on how that table was filled.
const int HoScenesMatch3::kTutorialPositions[kTutorialRefills] = {120, 5, 230, 501, 501, 1, 340, 120, 5};

// --- Matches ---

namespace {

// Every pattern is a cross through the tested cell: on each arm (left, right, up, down) it
// takes the nearest cells, at most two. So which pattern fits depends only on how far each arm
// of matching figures reaches (0, 1 or 2): the first pattern for each of the 81 reaches,
// derived once from the pattern table.
using Match3PatternByReach = std::array<int8_t, 81>;

// Works in two passes: how far each pattern reaches on each arm, then the first pattern that fits
// inside each reach. Reaches that fit none keep -1, such as one figure on the left and one above.
Match3PatternByReach patternsByReach() {
    std::array<std::array<int, 4>, HoScenesMatch3::kPatternCount> needs{};
    for (int pattern = 0; pattern < HoScenesMatch3::kPatternCount; ++pattern) {
        int c = 0, r = 0;
        for (int step = 0; step < HoScenesMatch3::kPatternSteps; ++step) {
            c += HoScenesMatch3::kPatterns[pattern][step][0];
            r += HoScenesMatch3::kPatterns[pattern][step][1];
            // The steps add up to an offset from the tested cell with one part always 0, so c + r
            // is the signed distance along the arm. Steps {-1, 0}, {2, 0} visit -1 and then 1,
            // which needs 1 on the left and 1 on the right. Padding steps of {0, 0} stay on the
            // last cell and change nothing.
            const int arm = r == 0 ? (c < 0 ? 0 : 1) : (r < 0 ? 2 : 3);
            int& need = needs[size_t(pattern)][size_t(arm)];
            need = std::max(need, std::abs(c + r));
        }
    }
    Match3PatternByReach table;
    table.fill(-1);
    for (int reach = 0; reach < 81; ++reach) {
        // The reach is a base 3 number with left as its lowest digit: 5 means left 2, right 1, up
        // 0, down 0.
        const int arms[4] = {reach % 3, reach / 3 % 3, reach / 9 % 3, reach / 27};
        // The first fit wins, and the table runs from counts of 6 down to 2, so the largest match
        // is found. Left 2 and right 2 give the straight pattern with a count of 4, not one of the
        // smaller lines inside it.
        for (int pattern = 0; pattern < HoScenesMatch3::kPatternCount && table[size_t(reach)] < 0; ++pattern) {
            const auto& need = needs[size_t(pattern)];
            if (need[0] <= arms[0] && need[1] <= arms[1] && need[2] <= arms[2] && need[3] <= arms[3])
                table[size_t(reach)] = int8_t(pattern);
        }
    }
    return table;
}

// The pattern table is constant data, ready before this is made.
const Match3PatternByReach kPatternByReach = patternsByReach();

} // namespace

// Each reach must be 0, 1 or 2, since the index is not tested. Left 2 and right 1 give 2 + 3 * 1 =
// 5, the reverse of the split in patternsByReach.
int HoScenesMatch3::patternForReach(int left, int right, int up, int down) {
    return kPatternByReach[size_t(left + 3 * right + 9 * up + 27 * down)];
}

// Answers whether the figure would match if it stood at this place, which need not be its own
// cell; trySwap asks before anything moves. The result is a row of kPatterns, or -1 for no match.
int HoScenesMatch3::matchAt(const Match3Figure* figure, int column, int row) const {
    if (!figure || column < 0 || row < 0 || column >= columns_ || row >= rows_)
        return -1;
    auto matches = [&](int c, int r) {
        const Match3Cell* cell = cellAt(c, r);
        // The figure itself is left out, because on a swap it is leaving its old cell and must not
        // support its own match. Moving figures do not count until they stop.
        return cell && cell->occupied && cell->figure && cell->figure != figure && cell->figure->color == figure->color &&
               !cell->figure->moving;
    };
    // The far cell counts only behind a matching near one, so a gap ends the arm.
    auto reach = [&](int dc, int dr) {
        return matches(column + dc, row + dr) ? (matches(column + 2 * dc, row + 2 * dr) ? 2 : 1) : 0;
    };
    return patternForReach(reach(-1, 0), reach(1, 0), reach(0, -1), reach(0, 1));
}

// Walks the pattern table over the cells instead of using matchAt, because it needs the cells of
// the match as well as its index. Only the first pattern that fits is applied.
void HoScenesMatch3::destroyMatch(Match3Figure* figure) {
    if (!figure || !figure->cell)
        return;
    const int column = figure->cell->column, row = figure->cell->row;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        int c = column, r = row, hits = 0;
        for (int step = 0; step < kPatternSteps; ++step) {
            c += kPatterns[pattern][step][0];
            r += kPatterns[pattern][step][1];
            const Match3Cell* cell = cellAt(c, r);
            if (!cell || !cell->occupied || !cell->figure || cell->figure->color != figure->color)
                break;
            ++hits;
        }
        // Padding steps test the last cell again and score a hit, so even a pattern with a count
        // of 2 reaches the full number of steps when it fits.
        if (hits != kPatternSteps)
            continue;
        // A last row of {4, 16} destroys four others and turns the centre into the kind of type 16
        // in its colour; {2, 0} is a plain three with no such change.
        const int count = kPatterns[pattern][kPatternSteps][0];
        const int special = kPatterns[pattern][kPatternSteps][1];
        destroyFigure(figure, special > 0, uint32_t(special));
        c = column;
        r = row;
        for (int step = 0; step < count && step < kPatternSteps; ++step) {
            c += kPatterns[pattern][step][0];
            r += kPatterns[pattern][step][1];
            // Looked up afresh at each step, since the callbacks that destroyFigure runs may
            // already have emptied the cell.
            Match3Cell* cell = cellAt(c, r);
            if (cell && cell->occupied && cell->figure)
                destroyFigure(cell->figure, false, 0);
        }
        return;
    }
}

// --- Destruction ---

void HoScenesMatch3::destroyFigure(Match3Figure* figure, bool transform, uint32_t kindType) {
    // A figure hit by several matches or blasts at once is counted and destroyed once: later calls
    // find destroying set and leave.
    if (!figure || figure->free || figure->destroying)
        return;
    ++destroyedCount_;
    // The callback may release the figure, and the same object may then serve as another one. A
    // changed uses count tells that this pointer no longer means the figure we were given.
    const uint32_t uses = figure->uses;
    callFigureCallback("onStartDestroying", *figure, false);
    if (figure->uses != uses || figure->free)
        return;
    // Set before the effects are made, because a thunderbolt destroys what its beams reach as it
    // is constructed and a chain of blasts could come back to this figure.
    figure->destroying = true;
    int target = -1;
    if (transform)
        for (size_t kind = 0; kind < kinds_.size(); ++kind)
            if (kinds_[kind].type == kindType && kinds_[kind].color == figure->color) {
                target = int(kind);
                break;
            }
    // The stages after the implode: a change of kind and a regrowth, or the removal.
    auto afterImplode = [&](Effect& implode, bool timerFirst) {
        // then returns the follow-up it was given, so each further call hangs on the end of the
        // chain, and the figure goes through the stages one at a time.
        if (target >= 0) {
            implode.then(makeEffect<EffectChangeFigure>(figure, target))
                ->then(makeEffect<EffectExpand>(figure, 1.0f, 0.05f));
        } else if (timerFirst) {
            // The timer counts from here, not from the end of the implode: made at tick 500 it
            // ends at 600, and the bomb and the implode use up part of those 100 ticks.
            implode.then(makeEffect<EffectTimer>(figure))
                ->then(makeEffect<EffectRemoveFigure>(figure));
        } else {
            implode.then(makeEffect<EffectRemoveFigure>(figure));
        }
    };
    auto implode = makeEffect<EffectImplode>(figure, 0.05f);
    // Bomb is tested before thunderbolt, so a figure with both acts as a bomb. One with
    // kFigureSpecial skips both and simply implodes.
    if (!figure->has(kFigureSpecial) && figure->has(kFigureBomb)) {
        auto bomb = makeEffect<EffectBomb>(figure, figure->cell);
        // The bomb takes ownership of the implode, and the returned pointer lets the later stages
        // be hung on it. The whole chain then belongs to one effect.
        afterImplode(*bomb->then(std::move(implode)), true);
        addEffect(*figure, std::move(bomb));
    } else if (!figure->has(kFigureSpecial) && figure->has(kFigureThunderbolt) && figure->cell) {
        auto bolt = makeEffect<EffectThunderbolt>(figure, figure->cell);
        afterImplode(*bolt->then(std::move(implode)), false);
        // The bolt goes to the board's effects rather than the figure's list; the figure gets its
        // implode only when the bolt finishes.
        addBoardEffect(std::move(bolt));
    } else {
        if (target >= 0 && hintSpecialKind >= 0)
            showOverlay(*figure, hintSpecialKind, 20);
        afterImplode(*implode, false);
        addEffect(*figure, std::move(implode));
    }
}

// --- Swaps ---

void HoScenesMatch3::trySwap(Match3Figure* a, int column, int row) {
    Match3Cell* target = cellAt(column, row);
    Match3Cell* source = a ? a->cell : nullptr;
    // A refused swap changes nothing, selection included. Walls and locks on either cell refuse
    // it, but locked and fixed figures are tested only for the second figure, because
    // onPointerPressed does not let them become the first.
    if (!source || !target || !target->occupied || !target->figure || !target->inputEnabled ||
        (target->type & (kCellWall | kCellLocked)) || (source->type & (kCellWall | kCellLocked)))
        return;
    Match3Figure* b = target->figure;
    if (b->has(kFigureLocked) || b->has(kFigureFixed))
        return;
    const float speed = movingSpeed();
    auto moveA = makeEffect<EffectMove>(a, target->centerX, target->centerY, speed);
    auto moveB = makeEffect<EffectMove>(b, source->centerX, source->centerY, speed);
    // Tested while both figures are still in their old cells. matchAt ignores the figure it is
    // asked about, so the cell each one leaves counts as a gap.
    const bool mb = matchAt(b, source->column, source->row) >= 0;
    const bool ma = matchAt(a, target->column, target->row) >= 0;
    // Without a match both figures travel over and back while the cells stay as they are, and the
    // selection ends when the second one is home.
    if (!ma && !mb) {
        moveA->then(makeEffect<EffectMove>(a, source->centerX, source->centerY, speed));
        moveB->then(makeEffect<EffectMove>(b, target->centerX, target->centerY, speed))
            ->addCallback(Effect::kClearSelection);
    } else {
        // With a match the cells change hands at once, before the pictures arrive, so the board
        // rules already see the new layout during the move.
        std::swap(source->figure, target->figure);
        a->cell = target;
        b->cell = source;
        // Callbacks run in the order added: the selection goes first, then the match is destroyed,
        // then the move is reported. Three is all that an effect has room for.
        moveA->addCallback(Effect::kClearSelection);
        if (ma)
            moveA->addCallback(Effect::kDestroyMatch);
        moveA->addCallback(Effect::kOnMove);
        if (mb)
            moveB->addCallback(Effect::kDestroyMatch);
    }
    addEffect(*a, std::move(moveA));
    addEffect(*b, std::move(moveB));
    secondSelected_ = b;
    showSelection();
    const float dx = target->centerX - source->centerX, dy = target->centerY - source->centerY;
    // Blocks input for three times the travel time, enough for the way there and back: a distance
    // of 80 at speed 8 gives 30 ticks.
    inputBlockedUntil_ = tickCount_ + int(std::sqrt(dx * dx + dy * dy) / speed * 3);
    pressed_ = nullptr;
}

// --- Falls and refills ---

bool HoScenesMatch3::canBeFilledFromAbove(const Match3Cell& cell) const {
    // Searches up the column for the first thing that decides: a wall or a fixed figure blocks, a
    // spawner or another figure can supply the cell, and plain empty cells are passed over. The
    // fixed test must come before the occupied one, since a fixed figure also occupies its cell.
    if (cell.type & kCellSpawner)
        return true;
    for (int row = cell.row - 1; row >= 0; --row) {
        const Match3Cell* above = cellAt(cell.column, row);
        if (above->type & kCellWall)
            return false;
        if (above->occupied && above->figure && above->figure->has(kFigureFixed))
            return false;
        if ((above->type & kCellSpawner) || above->occupied)
            return true;
    }
    return false;
}

bool HoScenesMatch3::fallStep(Match3Figure* figure) {
    // Moves the figure one cell at most and returns true if it did. The move's end brings it back
    // here for the next cell, so a long drop is a series of calls.
    Match3Cell* from = figure ? figure->cell : nullptr;
    if (!from || figure->has(kFigureFixed) || from->row >= rows_ - 1)
        return false;
    // A passable figure counts as open space: the falling one takes its cell and it is released
    // below.
    auto open = [](const Match3Cell* cell) {
        return cell && !(cell->type & kCellWall) &&
               (!cell->occupied || (cell->figure && cell->figure->has(kFigurePassable)));
    };
    Match3Cell* target = cellAt(from->column, from->row + 1);
    float speed = movingSpeed();
    if (!open(target)) {
        target = nullptr;
        for (int side : {-1, 1}) {
            Match3Cell* diagonal = cellAt(from->column + side, from->row + 1);
            // A sideways slide is allowed only into a cell that its own column cannot fill, so
            // figures do not cut in ahead of a straight fall. The left side is tried before the
            // right.
            if (open(diagonal) && !canBeFilledFromAbove(*diagonal)) {
                target = diagonal;
                break;
            }
        }
        if (!target)
            return false;
        speed *= diagonalRatio_;
    }
    // An overrun passable figure would stay in use in no cell.
    Match3Figure* overrun = target->occupied ? target->figure : nullptr;
    // The cells change before the move starts, so the place above is free to fall into this one
    // during the same board walk.
    from->occupied = false;
    from->figure = nullptr;
    target->occupied = true;
    target->figure = figure;
    figure->cell = target;
    if (overrun && overrun != figure)
        releaseFigure(*overrun);
    addEffect(*figure, makeEffect<EffectMove>(figure, target->centerX, target->centerY, speed));
    return true;
}

void HoScenesMatch3::spawnFigure(Match3Cell& cell) {
    if (tutorialActive_) {
        // The tutorial figures change only when a refill comes, one at most on each. Clearing the
        // pointer after the release keeps that branch from running again.
        if (destroyedCount_ >= 3 && destroyedCount_ < 6 && tutorial_[0]) {
            releaseFigure(*tutorial_[0]);
            tutorial_[0] = nullptr;
            if (tutorial_[1])
                tutorial_[1]->main.visible = true;
        } else if (destroyedCount_ >= 7 && tutorial_[1]) {
            releaseFigure(*tutorial_[1]);
            tutorial_[1] = nullptr;
            if (tutorial_[2])
                tutorial_[2]->main.visible = true;
        } else if (destroyedCount_ >= 12 && tutorial_[2]) {
            releaseFigure(*tutorial_[2]);
            tutorial_[2] = nullptr;
        }
    }
    // Also guards the remainder below, which must not divide by 0.
    if (dropTotal_ <= 0 || dropTable_.empty()) {
        toldCauses().log("match3: no kind has a drop chance, empty cells stay empty");
        return;
    }
    const int total = std::min(dropTotal_, int(dropTable_.size()));
    int position = -1;
    if (tutorialActive_) {
        // Past the nine positions, or past a small table, refills draw at random.
        if (refillStep_ < kTutorialRefills && kTutorialPositions[refillStep_] < total)
            position = kTutorialPositions[refillStep_];
        ++refillStep_;
    } else {
        // Refills outside the tutorial rewind the list, so a tutorial started later begins at its
        // first entry.
        refillStep_ = 0;
    }
    if (position < 0)
        position = KRandom::rand() % total;
    Match3Figure* figure = createFigure(dropTable_[size_t(position)], cell.column, cell.row);
    // The cell stays empty in that case, and stepFigure tries again on the next board step.
    if (!figure)
        return;
    // The figure already belongs to the cell but starts one cell height above it, so it is seen
    // dropping in.
    figure->y = cell.centerY - cellHeight_;
    addEffect(*figure, makeEffect<EffectMove>(figure, cell.centerX, cell.centerY, movingSpeed()));
}

// --- Hints ---

void HoScenesMatch3::fillHintGrid() {
    // The colours of the still figures, -1 elsewhere, with a border of two -1 cells all round
    // so that a reach of two needs no bounds test.
    const int stride = columns_ + 4;
    // With 8 columns the stride is 12, and the cell at column 0, row 0 lies at 2 * 12 + 2 = 26.
    hintGrid_.assign(size_t(stride * (rows_ + 4)), -1);
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column) {
            const Match3Cell& cell = *cellAt(column, row);
            if (cell.occupied && cell.figure && !cell.figure->moving)
                hintGrid_[size_t((row + 2) * stride + column + 2)] = int64_t(cell.figure->color);
        }
}

int HoScenesMatch3::gridMatchAt(int64_t color, int column, int row) const {
    // matchAt over the grid: the tested figure's own cell already holds -1.
    const int stride = columns_ + 4;
    // The column and row must be on the board; the border then covers every read, two cells out on
    // each side. Moving by 1 goes along the row and moving by the stride goes to the next row.
    const int64_t* at = hintGrid_.data() + (row + 2) * stride + column + 2;
    auto reach = [&](int step) {
        const int first = at[step] == color, second = at[2 * step] == color;
        return first + (first & second);
    };
    return patternForReach(reach(-1), reach(1), reach(-stride), reach(stride));
}

// Tries every swap a player could make and returns a random figure from the largest matches found.
// It is not a pure search: when no swap matches and no cell is waiting to be filled, it also
// clears the board and returns null.
Match3Figure* HoScenesMatch3::findHintFigure() {
    // One list per match size (pattern counts 2 to 6).
    int lists[5][kHintSlots];
    int lengths[5] = {};
    int emptyCells = 0;
    bool full = false;
    const int neighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    fillHintGrid();
    const int stride = columns_ + 4;
    for (int column = 0; column < columns_ && !full; ++column) {
        for (int row = 0; row < rows_ && !full; ++row) {
            Match3Cell& cell = *cellAt(column, row);
            if (!cell.occupied || !cell.figure) {
                if (!(cell.type & kCellWall))
                    ++emptyCells;
                continue;
            }
            Match3Figure* figure = cell.figure;
            if (figure->has(kFigureFixed) || figure->has(kFigureLocked) || (cell.type & (kCellWall | kCellLocked)))
                continue;
            // The figure leaves its cell for the neighbour's place.
            int64_t& own = hintGrid_[size_t((row + 2) * stride + column + 2)];
            const int64_t kept = own;
            // Blanked for the tests so that the figure does not count itself from its new place,
            // and put back afterwards because its neighbours are tested against the same grid.
            own = -1;
            for (const auto& offset : neighbours) {
                const Match3Cell* next = cellAt(column + offset[0], row + offset[1]);
                if (!next || !next->occupied || !next->figure || next->figure->has(kFigureLocked) ||
                    (next->type & (kCellWall | kCellLocked)))
                    continue;
                const int pattern = gridMatchAt(int64_t(figure->color), next->column, next->row);
                if (pattern < 0)
                    continue;
                // Pattern counts of 2 to 6 become lists 0 to 4, so a plain three goes to list 0
                // and five in a row, with a count of 4, to list 2. A figure enters once for each
                // neighbour it matches with, which raises its chance of being drawn.
                const int size = kPatterns[pattern][kPatternSteps][0] - 2;
                if (size >= 0 && size < 5 && lengths[size] < kHintSlots)
                    lists[size][lengths[size]++] = row * columns_ + column;
                // This ends the two board loops, but the remaining neighbours of this figure are
                // still tried, so the kHintSlots test above is still needed.
                if (lengths[size] >= 98)
                    full = true;
            }
            own = kept;
        }
    }
    // Stored numbers are row * columns_ + column, the order in which cells_ is indexed here.
    for (int size = 4; size >= 0; --size)
        if (lengths[size] > 0)
            return cells_[size_t(lists[size][KRandom::rand() % lengths[size]])].figure;
    // While a cell that is not a wall is empty, the board may still change, so having no swap yet
    // does not count as a dead end.
    if (emptyCells != 0)
        return nullptr;
    // A bot or a test may search from outside the tick: the reset's events are still the
    // scene's own code, so a clear they ask for waits for the loop.
    HoSceneCode running(this);
    for (int column = 0; column < columns_; ++column)
        for (int row = 0; row < rows_; ++row) {
            Match3Cell& cell = *cellAt(column, row);
            if (!cell.occupied || !cell.figure)
                continue;
            Match3Figure* figure = cell.figure;
            figure->type = 0;
            // The implode is added directly instead of through destroyFigure, so destroyedCount_
            // does not rise and onStartDestroying is not sent. onResetFigures goes out once for
            // each figure, not once for the board.
            auto implode = makeEffect<EffectImplode>(figure, 0.01f);
            implode->then(makeEffect<EffectRemoveFigure>(figure));
            addEffect(*figure, std::move(implode));
            callPlain("onResetFigures");
        }
    return nullptr;
}

// Gives the first neighbour, in the order above, below, left, right, where the figure would match.
// That need not be the largest match findHintFigure saw. Column and row are written only on
// success.
bool HoScenesMatch3::hintTarget(const Match3Figure* figure, int& column, int& row) {
    Match3Cell* cell = figure ? figure->cell : nullptr;
    if (!cell)
        return false;
    const int neighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    const bool wasOccupied = cell->occupied;
    cell->occupied = false;
    bool found = false;
    for (const auto& offset : neighbours) {
        const Match3Cell* next = cellAt(cell->column + offset[0], cell->row + offset[1]);
        if (!next || !next->occupied || !next->figure || next->figure->has(kFigureLocked) ||
            (next->type & (kCellWall | kCellLocked)) || matchAt(figure, next->column, next->row) < 0)
            continue;
        column = next->column;
        row = next->row;
        found = true;
        break;
    }
    // The loop ends with a break and not a return, so the cell gets its state back whether or not
    // a target was found.
    cell->occupied = wasOccupied;
    return found;
}

// --- The board step ---

void HoScenesMatch3::stepBoard() {
    if (!built_ || !active_)
        return;
    // While this is raised, a reset asked for by a callback stays pending instead of emptying
    // cells under the walk. It must be lowered again before runPendingReset.
    ++walking_;
    // Rows go from the bottom up so that a figure that falls frees its cell before the one above
    // is stepped. With row 6 empty, the figures in rows 5 and 4 can both start down in one walk.
    for (int column = columns_ - 1; column >= 0 && !resetPending_; --column)
        for (int row = rows_ - 1; row >= 0 && !resetPending_; --row)
            stepFigure(*cellAt(column, row));
    if (!resetPending_) {
        const float hintTime = propertyNumber(match3Names().hintTime, 200);
        // A hintTime of 0 turns hints off, and the counter then only wraps after 500. Otherwise
        // the search also finds a board without moves, so that check runs no more often than the
        // hints do.
        if (hintTime != 0 && idleCounter_ >= hintTime) {
            Match3Figure* hint = findHintFigure();
            // Only a figure at rest is shaken; the counter starts again even if there was nothing
            // to shake.
            if (hint && hint->effects.empty() && !hint->has(kFigureLocked))
                addEffect(*hint, makeEffect<EffectShake>(hint, 5));
            idleCounter_ = 0;
        } else if (hintTime == 0 && idleCounter_ > 500) {
            idleCounter_ = 0;
        }
        idleCounter_ += 1;
    }
    --walking_;
    runPendingReset();
}

void HoScenesMatch3::stepFigure(Match3Cell& cell) {
    if (!cell.occupied || !cell.figure) {
        // A figure left in a cell not marked occupied is released, and the cell lets go of it
        // first. After that a spawner refills at once, while other cells wait for something to
        // fall in.
        if (cell.figure) {
            Match3Figure* stale = cell.figure;
            cell.figure = nullptr;
            releaseFigure(*stale);
        }
        if (cell.type & kCellSpawner)
            spawnFigure(cell);
        return;
    }
    Match3Figure* figure = cell.figure;
    // Steps, finishes and callbacks can release the figure, and its object may be used again.
    // After each of them this number is compared before the figure is touched.
    const uint32_t uses = figure->uses;
    // Must come before the particles are stepped, because they are staged at the screen position
    // it computes.
    placeOnScreen(*figure);
    stepParticleImages(*figure);
    // Effects added meanwhile (a follow-up, a callback's) step in the same walk, but not without
    // end: a callback that adds one each time (a change of kind from onDestroyed) goes on next tick.
    constexpr size_t kMostStepsAWalk = 64;
    // The index moves on only past unfinished effects: a finished one is erased and the next
    // slides into its place. An effect already marked finished skips its step and goes straight to
    // its finish.
    for (size_t i = 0, steps = 0; i < figure->effects.size() && steps < kMostStepsAWalk; ++steps) {
        Effect* effect = figure->effects[i].get();
        if (!effect->finished)
            effect->step();
        if (resetPending_ || figure->uses != uses)
            return;
        if (!effect->finished) {
            ++i;
            continue;
        }
        // The walk holds the effect while it finishes: its finish may release the figure.
        EffectPtr held = std::move(figure->effects[i]);
        figure->effects.erase(figure->effects.begin() + std::ptrdiff_t(i));
        held->finish();
        // The finish may also have put another figure in this cell, and then the rest of the step
        // is no longer about this one.
        if (resetPending_ || figure->uses != uses || cell.figure != figure)
            return;
    }
    // A figure with nothing left to do but off its cell's centre is sent home.
    if (figure->effects.empty() && (figure->x != cell.centerX || figure->y != cell.centerY))
        addEffect(*figure, makeEffect<EffectMove>(figure, cell.centerX, cell.centerY, movingSpeed()));
    if (figure->destroying || figure->moving || figure->has(kFigureFixed))
        return;
    // Falling comes before matching, so a figure is tested for a match only where it can drop no
    // further.
    if (fallStep(figure)) {
        figure->landed = false;
        return;
    }
    if (!figure->landed)
        return;
    figure->landed = false;
    // The figure picked first is left out, so landing does not destroy it while it is selected.
    if (!figure->destroying && matchAt(figure, cell.column, cell.row) >= 0 && figure != firstSelected_) {
        destroyMatch(figure);
        if (resetPending_ || figure->uses != uses)
            return;
    }
    // An implode or bomb queued by destroyMatch keeps the list filled, so such a figure gets no
    // landing event or bounce.
    if (figure->effects.empty()) {
        callFigureCallback("onDroped", *figure, false);
        if (resetPending_ || figure->uses != uses)
            return;
        // Both values are read at each landing, so a script that changes the variables affects the
        // next bounce; 15 is used when they are not set.
        const float amplitude = variableNumber("#e_ping_pong_offset", 15);
        const float speed = variableNumber("#e_ping_pong_speed", 15);
        addEffect(*figure, makeEffect<EffectPingPong>(figure, amplitude, speed));
    }
}
