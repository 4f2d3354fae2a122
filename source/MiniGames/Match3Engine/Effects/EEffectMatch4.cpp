/*
 * Gathers a match into its target cell. Each step shifts the other cells toward the target through
 * their offsets and keeps every cell busy; the finish zeroes those offsets, queues the cells for
 * clearing and passes the target's figure to the implode effect.
 */
#include "MiniGames/Match3Engine/Effects/EEffectMatch4.h"

#include "MiniGames/Match3Engine/Effects/EEffectImplode.h"
#include "MiniGames/Match3Engine/EField.h"
#include "MiniGames/Match3Engine/EFieldBoard.h"
#include "MiniGames/Match3Engine/EFigure.h"

namespace NSMatch3 {

EEffectMatch4::EEffectMatch4(EField& target, const std::vector<EField*>& match)
    : EEffect(target, kMatch4), first(target), cells(match.begin(), match.end()) {
    limit = kSteps;
    for (EField* cell : cells)
        cell->addBusy();
    if (first.figure && first.board)
        first.board->drawOnTop(*first.figure);
}

void EEffectMatch4::step() {
    first.addBusy();
    const float progress = float(count) / float(limit);
    for (EField* cell : cells) {
        if (cell == &first)
            continue;
        cell->addBusy();
        // The offset is the full distance scaled by count / limit: at count 15 of 30, a cell 80
        // units away is shifted by 40.
        cell->offsetX = (first.x - cell->x) * progress;
        cell->offsetY = (first.y - cell->y) * progress;
    }
}

void EEffectMatch4::onFinished() {
    for (EField* cell : cells) {
        if (cell == &first)
            continue;
        cell->offsetX = cell->offsetY = 0;
        if (cell->board)
            cell->board->clearLater(*cell);
        cell->addBusy();
    }
    if (first.figure)
        EEffect::start<EEffectImplode>(first);
    EEffect::onFinished();
}

} // namespace NSMatch3
