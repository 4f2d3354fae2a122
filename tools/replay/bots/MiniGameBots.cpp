#include "MiniGameBots.h"

#include "Match3Bot.h"

std::unique_ptr<MiniGameBot> makeMiniGameBot(const std::string& game) {
    if (game == "match3")
        return std::make_unique<Match3Bot>();
    return nullptr;
}
