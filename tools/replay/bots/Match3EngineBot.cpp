/*
 * Walks the scene's boards in order and answers with a short drag on the first one that is
 * visible, at rest and has a hint. Cell centres are converted from board space to screen space
 * before the drag is measured.
 */
#include "Match3EngineBot.h"

#include "MiniGames/Match3Engine/EMatch3.h"

#include <cmath>

using namespace NSMatch3;

namespace {

// Both the board's own flags and every cell must be idle, and the landed and cleared lists empty.
bool atRest(const ETable& board) {
    if (!board.started || board.isBusy() || !board.landed.empty() || !board.cleared.empty())
        return false;
    for (const EField& cell : board.cells)
        if (cell.isMoving() || cell.isBusy())
            return false;
    return true;
}

// A point of the board's space on the screen.
void toScreen(HoScene& scene, const ETable& board, float x, float y, float& screenX, float& screenY) {
    float point[2] = {x, y};
    board.toParent(point);
    screenX = point[0];
    screenY = point[1];
    scene.camera.sceneToScreen(screenX, screenY);
}

} // namespace

bool Match3EngineBot::nextAction(HoScene& scene, BotAction& action) {
    auto* match3 = dynamic_cast<EMatch3*>(&scene);
    if (!match3)
        return false;
    for (const auto& owned : match3->boards()) {
        ETable& board = *owned;
        // findHints must come last here: it is run only on a resting board, and its non-zero
        // result is what makes reading hints()[0] valid.
        if (!board.boardElement.visible || !atRest(board) || board.findHints() == 0)
            continue;
        const ETable::EHint& hint = board.hints()[0];
        float fromX = 0, fromY = 0, toX = 0, toY = 0;
        toScreen(scene, board, hint.cell->x, hint.cell->y, fromX, fromY);
        toScreen(scene, board, hint.partner->x, hint.partner->y, toX, toY);
        const float dx = toX - fromX, dy = toY - fromY;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0))
            continue;
        const float required = board.requiredDistance.kind() == vtNumber ? board.requiredDistance.number() : 20;
        // Goes 2 past the required distance but never beyond the partner: with 20 required, a
        // partner 60 away gives a drag of 22, one 15 away a drag of 15.
        const float reach = std::fmin(length, required + 2);
        action = BotAction();
        action.add(fromX, fromY);
        action.add(fromX + dx / length * reach, fromY + dy / length * reach);
        return true;
    }
    return false;
}
