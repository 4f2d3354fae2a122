/*
 * Feeds new figures into a board cell. load takes the settings from a level record; spawn then
 * picks a slot, from the fixed sequence while it lasts and by weighted chance otherwise, and has
 * the board place the figure. settle lets the board's onSpawn event refuse or replace it, and an
 * accepted figure enters from one cell upstream.
 */
#include "MiniGames/Match3Engine/ESpawner.h"

#include "MiniGames/Match3Engine/EBoardEvents.h"
#include "MiniGames/Match3Engine/EField.h"
#include "MiniGames/Match3Engine/ETable.h"
#include "Platform/System/KRandom.h"

#include <algorithm>
#include <cmath>

namespace NSMatch3 {

void ESpawner::load(const ECellInfo& record) {
    enabled = record.spawnerEnabled;
    useSequence = record.useSequence;
    loopSequence = record.loopSequence;
    position = 0;
    sequence.clear();
    if (useSequence)
        sequence.assign(record.sequence.begin(), record.sequence.end());
    float sum = 0;
    for (size_t i = 0; i < chances.size(); ++i) {
        const float chance = record.chances[i];
        chances[i] = {record.sequence[i], std::isfinite(chance) && chance > 0 ? chance : 0.0f};
        sum += chances[i].chance;
    }
    // Each weight is finite but their sum can overflow. Scaling all by the same power of two makes
    // the sum finite again and keeps the ratios.
    if (!std::isfinite(sum)) // weights near the float limit: keep their proportions
        for (CFigureChanse& entry : chances)
            entry.chance = entry.chance * 0x1p-64f;
    sum = 0;
    for (const CFigureChanse& entry : chances)
        sum += entry.chance;
    // Turns weights into percentages: 1 and 3 sum to 4, the factor is 25, and they become 25 and
    // 75. With no positive weight the division is skipped and all stay 0.
    if (sum * 0.01f > 0)
        for (CFigureChanse& entry : chances)
            entry.chance *= 1 / (sum * 0.01f);
}

// Returns -2 when the sequence has nothing to give, which sends spawn to a random draw. An empty
// looping sequence ends there too, as position 0 is already past its end.
int32_t ESpawner::nextSequenceSlot() {
    if (!useSequence)
        return -2;
    if (loopSequence && position >= int32_t(sequence.size()))
        position = 0;
    if (position >= int32_t(sequence.size()))
        return -2;
    return sequence[size_t(position++)];
}

// Takes the first slot whose running total reaches r: with 25 and 75, a draw of 40 passes slot 0
// and gives slot 1.
int32_t ESpawner::chooseSlot(float r) const {
    float sum = 0;
    for (size_t slot = 0; slot < chances.size(); ++slot) {
        sum += chances[slot].chance;
        // A slot without a chance never comes, even for a draw of 0.
        if (chances[slot].chance > 0 && sum >= r)
            return int32_t(slot);
    }
    // Rounding can leave the total just under a high draw; the likeliest slot then stands in. The
    // result is -1 when no slot has a chance.
    int32_t best = -1;
    for (size_t slot = 0; slot < chances.size(); ++slot)
        if (chances[slot].chance > 0 && (best < 0 || chances[slot].chance > chances[size_t(best)].chance))
            best = int32_t(slot);
    return best;
}

bool ESpawner::spawn() {
    replacements = 0;
    ETable* board = cell.table;
    if (!board || !isEnabled(board->dropSide) || cell.figure)
        return false;
    const EField* next = board->neighbour(cell, 0, 1);
    // Waits until the next cell along the fall is at rest.
    if (!next || next->isMoving())
        return false;
    // The new figure starts one cell upstream.
    const float offsetX = cell.x - next->x + next->offsetX;
    // With this cell at y 100, the next at 150 and no extra offset, this gives -50.
    const float offsetY = cell.y - next->y + next->offsetY;
    const int32_t slot = nextSequenceSlot();
    if (slot == -2)
        return spawnRandom(offsetX, offsetY);
    return board->spawnFigure(cell, slot) && settle(offsetX, offsetY);
}

bool ESpawner::spawnRandom(float offsetX, float offsetY) {
    ETable* board = cell.table;
    // Draws from 0 to 99.99 in steps of 0.01, matching chances that sum to 100.
    const int32_t slot = chooseSlot(float(KRandom::rand() % 10000) * 0.01f);
    if (!board || slot < 0 || cell.figure || size_t(slot) >= board->prototypes.size())
        return false;
    return board->spawnFigure(cell, slot) && settle(offsetX, offsetY);
}

// Expects a figure just placed in the cell. On refusal it is detached before release, so the cell
// keeps no pointer to a figure back in the pool.
bool ESpawner::settle(float offsetX, float offsetY) {
    ETable& board = *cell.table;
    EValue replacement;
    if (!raiseEvent(board, board.events.onSpawn, "TF&", {board, cell.figure, &replacement})) {
        board.releaseFigure(cell.detachFigure());
        return false;
    }
    // Clamping comes before the cast, so a huge number stays within int. -1 or less asks for a
    // random figure.
    if (replacement.kind() == vtNumber && std::isfinite(replacement.number()))
        return respawnAs(int32_t(std::trunc(std::clamp(replacement.number(), -1.0f, float(layout::kSlots)))), offsetX,
                         offsetY);
    enter(offsetX, offsetY);
    return true;
}

void ESpawner::enter(float offsetX, float offsetY) {
    cell.entering = true;
    cell.moveX = offsetX;
    cell.moveY = offsetY;
    // Ticks at once, so the figure takes up its starting place now.
    if (cell.figure)
        cell.figure->tick();
}

bool ESpawner::respawnAs(int32_t slot, float offsetX, float offsetY) {
    // A random replacement raises the event again, which may ask for yet another. After 11
    // replacements the twelfth request is dropped and the current figure stays.
    if (replacements > 10) {
        replacements = 0;
        return true;
    }
    ++replacements;
    ETable& board = *cell.table;
    board.releaseFigure(cell.detachFigure());
    if (slot < 0)
        return spawnRandom(offsetX, offsetY);
    if (board.neighbour(cell, 0, 1)) {
        cell.entering = true;
        cell.moveX = offsetX;
        cell.moveY = offsetY;
    }
    // A slot named by the script is placed without raising the event again.
    EFigure* placed = board.spawnFigure(cell, slot);
    if (!placed)
        return false;
    placed->tick();
    return true;
}

} // namespace NSMatch3
