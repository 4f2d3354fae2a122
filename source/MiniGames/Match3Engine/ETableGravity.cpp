#include "MiniGames/Match3Engine/ESpawner.h"
#include "MiniGames/Match3Engine/ETable.h"

namespace NSMatch3 {

namespace {

// The cells where the two passes start, by drop side: {row, column} of the first fall line's
// downstream end (straight pass) and upstream end (slide pass), as fractions of the last row and
// column (0 first, 1 last).
struct EGravityStart {
    int straightRow, straightColumn, slideRow, slideColumn;
};
constexpr EGravityStart kGravityStarts[4] = {
    {0, 0, 1, 1}, // up
    {0, 1, 1, 0}, // right
    {1, 1, 0, 0}, // down
    {1, 0, 0, 1}, // left
};

} // namespace

void ETable::applyGravity() {
    if (cells.empty())
        return;
    fedMemo_.assign(cells.size(), 0);
    fedAnswers = 0;
    const EGravityStart& start = kGravityStarts[dropSide & 3];

    // Straight pass: lines from the +lateral edge toward -lateral, each walked upstream.
    for (EField* line = cellAt(start.straightColumn * (columns - 1), start.straightRow * (rows - 1)); line;
         line = neighbour(*line, -1, 0)) {
        for (EField* cell = line; cell; cell = neighbour(*cell, 0, -1)) {
            if (!cell->isReceivable())
                continue;
            if (cell->spawner && cell->spawner->spawn())
                continue;
            EField* above = neighbour(*cell, 0, -1);
            if (above && above->canDrop()) {
                cell->pullFigure(*above, false);
                idleCount = 0;
            }
        }
    }

    // Slide pass: lines from the -lateral edge toward +lateral, each walked downstream. Below a
    // cell that holds or expects a figure, a line stays shut until a missing or locked cell.
    for (EField* line = slideStart(); line;
         line = neighbour(*line, 1, 0)) {
        bool open = true;
        for (EField* cell = line; cell; cell = neighbour(*cell, 0, 1)) {
            if (open && cell->exists && !cell->closed)
                open = slideInto(*cell);
            if (!open && (!cell->exists || cell->locked))
                open = true;
        }
    }
}

EField* ETable::slideStart() {
    const EGravityStart& start = kGravityStarts[dropSide & 3];
    return cells.empty() ? nullptr : cellAt(start.slideColumn * (columns - 1), start.slideRow * (rows - 1));
}

bool ETable::slideInto(EField& cell) {
    if (cell.figure || cell.isBusy())
        return false;
    EField* first = neighbour(cell, 1, -1);
    EField* second = neighbour(cell, -1, -1);
    EField* giver = first && first->canDrop() ? first : second && second->canDrop() ? second : nullptr;
    if (giver) {
        cell.pullFigure(*giver, false);
        idleCount = 0;
        return false;
    }
    return !isFed(first) && !isFed(second);
}

bool ETable::isFed(const EField* cell) {
    if (!cell || !cell->exists || cell->locked)
        return false;
    // The answer cannot change inside a board tick; without keeping it, unfed columns branch
    // three ways per step upstream.
    const size_t index = size_t(cell->column + cell->row * columns);
    if (index < fedMemo_.size() && fedMemo_[index] != 0)
        return fedMemo_[index] == 2;
    ++fedAnswers;
    bool fed = cell->figure || cell->isMoving() || (cell->spawner && cell->spawner->isEnabled(dropSide));
    if (!fed)
        fed = isFed(neighbour(*cell, 0, -1)) || isFed(neighbour(*cell, 1, -1)) || isFed(neighbour(*cell, -1, -1));
    if (index < fedMemo_.size())
        fedMemo_[index] = fed ? 2 : 1;
    return fed;
}

} // namespace NSMatch3
