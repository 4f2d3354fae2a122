/*
 * Pulses a cell's figure twice in scale, the second time smaller, renewing the cell's busy state
 * each step, then hands the cell to the board for clearing.
 */
#include "MiniGames/Match3Engine/Effects/EEffectImplode.h"

#include "MiniGames/Match3Engine/EField.h"
#include "MiniGames/Match3Engine/EFieldBoard.h"
#include "MiniGames/Match3Engine/EFigure.h"

#include <cmath>
#include <numbers>

namespace NSMatch3 {

EEffectImplode::EEffectImplode(EField& target) : EEffect(target, kImplode), cell(target) {
    limit = kSteps;
    cell.addBusy();
}

void EEffectImplode::step() {
    cell.addBusy();
    if (!cell.figure)
        return;
    // Divided by limit - 1 so that count 99 gives t = 1, where the scale is practically 0.
    const float t = float(count) / float(limit - 1);
    const float s = std::fabs(std::sin(2 * std::numbers::pi_v<float> * t)) * std::exp(-2 * t) * 1.5f;
    cell.figure->scaleX = cell.figure->scaleY = s;
}

void EEffectImplode::onFinished() {
    if (cell.figure && cell.board)
        cell.board->clearLater(cell);
    EEffect::onFinished();
}

} // namespace NSMatch3
