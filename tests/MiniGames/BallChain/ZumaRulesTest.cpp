#include "ZumaFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A still chain on a straight path of 2000 points: speed 0, nothing special spawns, and no
// new ball while the tail stands at 120 or less.
const char* const kStill = " set #zuma_normal_speed 0\n set #zuma_special_chance 0\n set #zuma_bomb_chanse 0\n"
                           " set #zuma_slow_chanse 0\n";

void startStill(ZumaFixture& game, const std::string& init = "") {
    game.start(kStill + init);
    game.straightPath(2000);
    game.zuma().setSpawnedCount(100);
}

int countPrinted(const std::vector<std::string>& lines, const std::string& prefix) {
    int count = 0;
    for (const std::string& line : lines)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Balls of the given colours at the given path indices, tail first.
void placeBalls(ZumaFixture& game, const std::vector<int>& colours, const std::vector<int>& indices) {
    auto& chain = game.zuma().chain();
    chain.clear();
    for (size_t i = 0; i < colours.size(); ++i) {
        HoSceneZuma::FigurePtr ball = game.zuma().makeBall(colours[i]);
        ball->moveTo(indices[i]);
        ball->previousPathIndex = indices[i];
        chain.push_back(std::move(ball));
    }
}

// The longest run of one colour whose neighbours touch (20-wide balls: at most 22 apart), from
// chain item first on.
size_t longestTouchingRun(HoSceneZuma& zuma, size_t first = 0) {
    const auto& chain = zuma.chain();
    size_t longest = 0, run = 0;
    for (size_t i = first; i < chain.size(); ++i) {
        const bool joins =
            i > first && chain[i]->colour == chain[i - 1]->colour && chain[i]->pathIndex - chain[i - 1]->pathIndex <= 22;
        run = joins ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

TEST(ZumaRules, TheChainSlowsFromTheStartSpeedAndTheSlowTimerMovesItEveryFifthTick) {
    ZumaFixture game;
    game.start(" set #zuma_special_chance 0\n set #zuma_bomb_chanse 0\n set #zuma_slow_chanse 0\n");
    HoSceneZuma& zuma = game.zuma();
    const struct {
        float spawned, speed;
    } speeds[] = {{0, 40}, {25, 20.5f}, {50, 1}, {80, 1}};
    for (const auto& row : speeds) {
        zuma.setSpawnedCount(row.spawned);
        EXPECT_FLOAT_EQ(zuma.chainSpeed(), row.speed) << row.spawned;
    }
    game.straightPath(2000);
    zuma.setSpawnedCount(100);
    game.inject("0", 100);
    zuma.setSlowTimer(100);
    game.ticks(10);
    EXPECT_EQ(zuma.chain()[0]->pathIndex, 102);
    EXPECT_FLOAT_EQ(zuma.slowTimer(), 90);
}

TEST(ZumaRules, BallsAppearAtOneHundredAndTheNextWhenTheTailHasMovedOneDiameter) {
    ZumaFixture game;
    game.start(std::string(kStill) + " set #zuma_normal_speed 1\n");
    game.straightPath(2000);
    HoSceneZuma& zuma = game.zuma();
    zuma.setSpawnedCount(100);
    zuma.chain().clear();
    game.ticks(1);
    ASSERT_EQ(zuma.chain().size(), 1u);
    EXPECT_EQ(zuma.chain()[0]->pathIndex, 101); // in at 100, then one step
    game.ticks(20);
    EXPECT_EQ(zuma.chain().size(), 1u);
    game.ticks(1);
    ASSERT_EQ(zuma.chain().size(), 2u);
    EXPECT_EQ(zuma.chain()[0]->pathIndex, 101);
    EXPECT_FLOAT_EQ(zuma.spawnedCount(), 102);
}

TEST(ZumaRules, RunsOfThreeBurstAndTouchingMeansWithinATenthMore) {
    const struct {
        const char* balls;
        int spacing, at;
        const char* left;
    } cases[] = {
        {"01110", 20, 2, "00"}, {"0110", 20, 1, "0110"}, {"111", 22, 0, ""}, {"111", 23, 1, "111"},
        {"1112", 20, 3, "1112"},
    };
    for (const auto& c : cases) {
        ZumaFixture game;
        startStill(game);
        game.inject(c.balls, 200, c.spacing);
        game.zuma().matchAt(c.at);
        EXPECT_EQ(game.chainText(), c.left) << c.balls << " spaced " << c.spacing;
        EXPECT_EQ(game.zuma().dyingList().size(), std::string(c.balls).size() - std::string(c.left).size());
    }
}

TEST(ZumaRules, ThePartAheadRollsBackOnlyAcrossOneColourAndTheRejoinBurstsAgain) {
    ZumaFixture game;
    startStill(game);
    HoSceneZuma& zuma = game.zuma();
    game.inject("001110", 100);
    zuma.matchAt(3);
    ASSERT_EQ(game.chainText(), "000");
    game.printed();
    game.ticks(1);
    EXPECT_EQ(zuma.chain()[2]->pathIndex, 195);
    game.ticks(30);
    EXPECT_EQ(countPrinted(game.printed(), "onDestroyed"), 3);
    EXPECT_LE(zuma.chain().size(), 1u); // the chain reaction, then a new ball

    ZumaFixture other;
    startStill(other);
    other.inject("001112", 100);
    other.zuma().matchAt(3);
    other.ticks(10);
    ASSERT_EQ(other.chainText(), "002");
    EXPECT_EQ(other.zuma().chain()[2]->pathIndex, 200);
}

TEST(ZumaRules, AShotOnTheTailGoesAheadOfItAndAHitWithinTenPixelsLandsNextTick) {
    const struct {
        float dx, dy; // the shot from the ball's centre
        int ball;
        const char* hit;
        int ticksToLand;
        const char* landed;
    } cases[] = {
        {-5, 0, 0, "1_22", 1, "1022"},  // the tail, from behind: still ahead of it
        {-9, 12, 1, "1_22", 2, "1022"}, // behind a ball that is not the tail, 15 px: one step
        {5, 0, 1, "12_2", 1, "1202"},
    };
    for (const auto& c : cases) {
        ZumaFixture game;
        startStill(game);
        HoSceneZuma& zuma = game.zuma();
        game.inject("122", 100);
        zuma.fire();
        ASSERT_NE(zuma.shot(), nullptr);
        const auto& ball = *zuma.chain()[size_t(c.ball)];
        zuma.shot()->setX(ball.x + c.dx);
        zuma.shot()->setY(ball.y + c.dy);
        game.ticks(1);
        EXPECT_EQ(game.chainText(), c.hit) << c.dx;
        game.ticks(c.ticksToLand - 1);
        EXPECT_NE(game.chainText(), c.landed) << c.dx;
        game.ticks(1);
        EXPECT_EQ(game.chainText(), c.landed) << c.dx;
        EXPECT_EQ(zuma.shot(), nullptr);
        EXPECT_EQ(zuma.insertIndex(), -1);
    }
}

TEST(ZumaRules, ABombReachesItsRadiusInPlacesAndInDiameters) {
    const struct {
        int spacing, dying;
    } cases[] = {{20, 21}, {30, 13}};
    for (const auto& c : cases) {
        ZumaFixture game;
        startStill(game);
        game.inject("121212121212b121212121212", 200, c.spacing);
        game.zuma().destroyAt(12);
        int dying = 0;
        for (const auto& ball : game.zuma().chain())
            dying += ball->dying ? 1 : 0;
        EXPECT_EQ(dying, c.dying) << c.spacing;
        EXPECT_FALSE(game.zuma().chain()[0]->dying);
    }
}

TEST(ZumaRules, ABallOneHundredPointsBeforeTheEndLeavesTheChain) {
    ZumaFixture game;
    startStill(game);
    // The tail stands past 120: a new ball comes in behind.
    game.inject("01", 1880);
    game.ticks(1);
    EXPECT_EQ(game.chainText().substr(1), "01");
    game.inject("01", 1881);
    game.printed();
    game.ticks(1);
    EXPECT_EQ(game.chainText().substr(1), "0");
    EXPECT_EQ(countPrinted(game.printed(), "onBallReachedEnd 1 1"), 1);
}

TEST(ZumaRules, ARunCompletedAheadOfTheRejoiningBallBurstsWhateverTheGap) {
    // 0 at 100, then 0 0 1 touching after a gap: the part ahead rolls back, rejoins, and its
    // second 0 trails the rejoined one by one to five points at that tick, by the gap's residue.
    for (int gap = 101; gap <= 105; ++gap) {
        ZumaFixture game;
        startStill(game);
        placeBalls(game, {0, 0, 0, 1}, {100, 100 + gap, 120 + gap, 140 + gap});
        game.printed();
        game.ticks(40);
        EXPECT_EQ(countPrinted(game.printed(), "onDestroyed"), 3) << gap;
        EXPECT_LT(longestTouchingRun(game.zuma()), 3u) << gap;
    }
}

TEST(ZumaRules, StillChainsSettleWithNoTouchingRunOfThree) {
    // Random still chains of stretches apart, none with a touching run of three of its own:
    // whatever rolls back and bursts, no touching run of three is left.
    std::mt19937 random(89);
    ZumaFixture game;
    startStill(game);
    for (int round = 0; round < 150; ++round) {
        std::vector<int> colours, indices;
        int index = 100;
        const int count = 4 + int(random() % 10);
        for (int i = 0; i < count; ++i) {
            int colour = int(random() % 3);
            const bool apart = i > 0 && random() % 3 == 0;
            const size_t n = colours.size();
            if (!apart && n >= 2 && colours[n - 1] == colours[n - 2] && indices[n - 1] - indices[n - 2] == 20 &&
                colour == colours[n - 1])
                colour = (colour + 1) % 3;
            index += i == 0 ? 0 : apart ? 26 + int(random() % 60) : 20;
            colours.push_back(colour);
            indices.push_back(index);
        }
        placeBalls(game, colours, indices);
        const HoSceneZuma::Figure* tail = game.zuma().chain()[0].get();
        game.ticks(300);
        // A tail that moved on lets one new ball in at 100, which only a shot matches.
        const size_t first = game.zuma().chain()[0].get() == tail ? 0 : 1;
        std::string chain;
        for (size_t i = 0; i < colours.size(); ++i)
            chain += std::to_string(colours[i]) + "@" + std::to_string(indices[i]) + " ";
        ASSERT_LT(longestTouchingRun(game.zuma(), first), 3u) << chain;
    }
}
