/*
 * A bot plays the ball chain twice from one seed: the game must be won without a loss, and both
 * logs must match line for line, so play may depend only on the seed.
 */
#include "MiniGameFixture.h"

#include "BallChainBot.h"
#include "MiniGames/BallChain/HoSceneZuma.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MiniGameFixture::BotGame playChain(uint32_t seed) {
    BallChainBot bot;
    return MiniGameFixture::playArcade("zuma", bot, seed, "demo: zuma won", "demo: zuma lost");
}

} // namespace

TEST(ZumaDemo, TheBotBurstsFortyBallsBeforeAnyReachesTheEndAndOneSeedPlaysTheSameGame) {
    const MiniGameFixture::BotGame first = playChain(2);
    EXPECT_GT(first.wonAt, 0) << "not won in 12000 ticks; " << first.log.size() << " lines";
    EXPECT_EQ(first.lost, 0);
    EXPECT_EQ(playChain(2).log, first.log);
}
