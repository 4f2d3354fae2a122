/*
 * Turns the match-3 scene's own hint into a two-point drag from the hinted figure to the figure in
 * its target cell. Nothing is offered until the board is at rest and both figures exist.
 */
#include "Match3Bot.h"

#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"

namespace {

// At rest means input is no longer blocked, no board effect runs, and no figure in a cell moves or
// is being destroyed; free pool entries and figures without a cell are ignored.
bool match3AtRest(HoScenesMatch3& board) {
    if (!board.built() || board.tickCount() <= board.inputBlockedUntil() || !board.boardEffects().empty())
        return false;
    for (const Match3Figure& figure : board.pool())
        if (!figure.free && figure.cell && (figure.moving || figure.destroying))
            return false;
    return true;
}

} // namespace

bool Match3Bot::nextAction(HoScene& scene, BotAction& action) {
    auto* board = dynamic_cast<HoScenesMatch3*>(&scene);
    if (!board || !match3AtRest(*board))
        return false;
    // While cells are empty the hint search finds nothing: the bot waits for the refill.
    Match3Figure* figure = board->tutorialActive() ? board->tutorialHintFigure() : board->findHintFigure();
    int column = 0, row = 0;
    if (!figure || !board->hintTarget(figure, column, row))
        return false;
    Match3Cell* target = board->cellAt(column, row);
    if (!target || !target->figure)
        return false;
    board->placeOnScreen(*figure);
    board->placeOnScreen(*target->figure);
    action = BotAction();
    action.add(figure->screenX, figure->screenY);
    action.add(target->figure->screenX, target->figure->screenY);
    return true;
}
