/*
 * Lets a bot play the demo's pond scene through the pointer and keeps all printed lines in a log.
 * The random seed is set after the set has started and before the first move, so two games with
 * one seed must give equal logs.
 */
#include "MiniGameFixture.h"

#include "Match3Bot.h"
#include "MiniGames/Match3Scene/HoScenesMatch3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PondGame {
    std::vector<std::string> log;
    int wonAt = -1;
};

// The demo's pond played by the bot through the pointer, at most 3000 ticks.
PondGame playPond(uint32_t seed) {
    MiniGameFixture game;
    game.startDemoSet("arcade");
    MiniGameFixture::seed(seed);
    HoScene& pond = game.scene("match3_pond");
    Match3Bot bot;
    PondGame played;
    for (int tick = 0; tick < 3000 && played.wonAt < 0;) {
        BotAction action;
        // A move adds the ticks that playing it took, and without a move the scene runs one tick.
        tick += bot.nextAction(pond, action) ? game.play(pond, action) : (game.ticks(pond, 1), 1);
        for (std::string& line : game.printed()) {
            if (line == "demo: match3_pond won")
                played.wonAt = tick;
            played.log.push_back(std::move(line));
        }
    }
    return played;
}

} // namespace

TEST(Match3Demo, TheBotWinsThePondAndOneSeedPlaysTheSameGame) {
    const PondGame first = playPond(1);
    EXPECT_GT(first.wonAt, 0) << "not won in 3000 ticks; " << first.log.size() << " lines, the last "
                              << (first.log.empty() ? "" : first.log.back());
    EXPECT_EQ(playPond(1).log, first.log);
}
