/*
 * Maps a game's name to a newly made bot by exact, case-sensitive comparison, so each caller owns
 * a bot with its own state, and an unknown name yields null.
 */
#include "MiniGameBots.h"

#include "BallChainBot.h"
#include "BubbleBot.h"
#include "MahjongBot.h"
#include "Match3Bot.h"
#include "Match3EngineBot.h"
#include "UntangleBot.h"

std::unique_ptr<MiniGameBot> makeMiniGameBot(const std::string& game) {
    if (game == "match3")
        return std::make_unique<Match3Bot>();
    if (game == "gems")
        return std::make_unique<Match3EngineBot>();
    if (game == "ballchain")
        return std::make_unique<BallChainBot>();
    if (game == "tiles")
        return std::make_unique<MahjongBot>();
    if (game == "bubbles")
        return std::make_unique<BubbleBot>();
    if (game == "untangle")
        return std::make_unique<UntangleBot>();
    return nullptr;
}
