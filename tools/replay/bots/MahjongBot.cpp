#include "MahjongBot.h"

#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Mahjong/MahjongBoard.h"

bool MahjongBot::nextAction(HoScene& scene, BotAction& action) {
    auto* mahjong = dynamic_cast<HoSceneMahjong*>(&scene);
    MahjongBoard* board = mahjong ? mahjong->board() : nullptr;
    if (!board || !board->valid() || !board->inputEnabled || board->shuffling())
        return false;
    EFigure *first = nullptr, *second = nullptr;
    if (!board->findFreePair(first, second))
        return false;
    // The other one when one of the pair is selected already.
    const EFigure* target = board->selected() == first ? second : first;
    // The middle of its face: half a cell across and one cell (half the face) down.
    const float scale = EValue::readNumber(&target->transform.scaleX);
    action = BotAction();
    action.add(EValue::readNumber(&target->transform.x) + board->cellWidth() * 0.5f * scale,
               EValue::readNumber(&target->transform.y) + board->cellHeight() * scale);
    return true;
}
