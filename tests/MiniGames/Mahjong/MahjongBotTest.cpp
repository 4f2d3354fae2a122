#include "MahjongFixture.h"

#include "MahjongBot.h"
#include "MiniGames/Mahjong/EFigure.h"

#include <gtest/gtest.h>

#include <algorithm>

// The bot clicks free pairs; shuffles and the stacked centre pair's move keep the game going
// until the board is empty, and the finish comes once.
TEST(MahjongBotPlay, SeededPlayClearsTheStandAloneBoard) {
    for (uint32_t seed : {1u, 2u, 7u}) {
        MahjongFixture game;
        MahjongBoard& board = game.dealt(seed);
        ASSERT_EQ(board.tiles().placed.size(), 72u);
        board.inputEnabled = true;
        game.printed();
        MahjongBot bot;
        int finishes = 0, matches = 0;
        for (int step = 0; step < 20000 && !board.tiles().placed.empty(); ++step) {
            BotAction action;
            if (bot.nextAction(game.mahjong(), action))
                game.game.play(game.mahjong(), action);
            else
                game.ticks(1);
            for (const std::string& line : game.printed()) {
                finishes += line == "finish" ? 1 : 0;
                matches += line == "normal" || line == "special" ? 1 : 0;
            }
        }
        game.ticks(120);
        for (const std::string& line : game.printed())
            finishes += line == "finish" ? 1 : 0;
        EXPECT_TRUE(board.tiles().placed.empty()) << seed;
        EXPECT_TRUE(board.tiles().dying.empty()) << seed;
        EXPECT_EQ(finishes, 1) << seed;
        EXPECT_GE(matches, 36) << seed;
    }
}
