#pragma once

#include "MiniGameBot.h"

// Plays mahjong: clicks the two tiles of the board's own free-pair search, one click a gesture,
// while the board takes input and no shuffle moves the tiles.
class MahjongBot : public MiniGameBot {
public:
    bool nextAction(HoScene& scene, BotAction& action) override;
};
