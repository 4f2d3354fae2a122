#pragma once

#include "MiniGameBot.h"

#include <memory>
#include <string>

// The bot that plays a mini-game, by the game's name in replays ("match3"); null for none.
std::unique_ptr<MiniGameBot> makeMiniGameBot(const std::string& game);
