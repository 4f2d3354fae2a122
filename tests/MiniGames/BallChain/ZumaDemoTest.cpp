#include "MiniGameFixture.h"

#include "BallChainBot.h"
#include "Core/App/HoScreen.h"
#include "MiniGames/BallChain/HoSceneZuma.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ChainGame {
    std::vector<std::string> log;
    int wonAt = -1;
    int lost = 0;
};

// The arcade's ball chain played by the bot through the pointer, at most 12,000 ticks.
ChainGame playChain(uint32_t seed) {
    MiniGameFixture game;
    game.startDemoSet("arcade");
    // The demo's screen (the test game's is 320 x 240): shots fly until they leave it.
    screenWidth = 1024;
    screenHeight = 768;
    MiniGameFixture::seed(seed);
    HoScene& zuma = game.scene("zuma");
    BallChainBot bot;
    ChainGame played;
    for (int tick = 0; tick < 12000 && played.wonAt < 0;) {
        BotAction action;
        tick += bot.nextAction(zuma, action) ? game.play(zuma, action) : (game.ticks(zuma, 1), 1);
        for (std::string& line : game.printed()) {
            if (line == "demo: ballchain won")
                played.wonAt = tick;
            if (line == "demo: ballchain lost")
                ++played.lost;
            played.log.push_back(std::move(line));
        }
    }
    return played;
}

} // namespace

TEST(ZumaDemo, TheBotBurstsFortyBallsBeforeAnyReachesTheEndAndOneSeedPlaysTheSameGame) {
    const ChainGame first = playChain(2);
    EXPECT_GT(first.wonAt, 0) << "not won in 12000 ticks; " << first.log.size() << " lines";
    EXPECT_EQ(first.lost, 0);
    EXPECT_EQ(playChain(2).log, first.log);
}
