/*
 * Plays the arcade board to its end with a bot on seed 2, then plays the same seed again and
 * compares the two logs, so the win also has to be repeatable.
 */
#include "MiniGameFixture.h"

#include "BubbleBot.h"
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MiniGameFixture::BotGame playBubbles(uint32_t seed) {
    BubbleBot bot;
    return MiniGameFixture::playArcade("bubbleshooter", bot, seed, "demo: bubbleshooter won", "demo: bubbleshooter lost");
}

} // namespace

TEST(BubbleDemo, TheBotWinsTheArcadeBoardWithoutAGameOverAndOneSeedPlaysTheSameGame) {
    const MiniGameFixture::BotGame first = playBubbles(2);
    EXPECT_GT(first.wonAt, 0) << "not won in 12000 ticks; " << first.log.size() << " lines";
    EXPECT_EQ(first.lost, 0);
    EXPECT_EQ(playBubbles(2).log, first.log);
}
