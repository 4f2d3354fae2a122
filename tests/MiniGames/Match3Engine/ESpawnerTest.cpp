/*
 * Loads a spawner from a hand-made cell record and checks, without ticking a board, what it hands
 * out: weights scaled to percentages, the slot chosen for a given draw, and the turns of a fixed
 * sequence. The draw is passed in rather than rolled, so each expected slot is exact. Sequence and
 * chance meet at -2, the answer that means no turn is left and the chances decide.
 */
#include "MiniGames/Match3Engine/EField.h"
#include "MiniGames/Match3Engine/ESpawner.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace NSMatch3;

namespace {

// An empty sequence leaves useSequence off, so such a spawner has its chances alone. Side 2 is the
// one side switched on, which the isEnabled checks below rely on. Both lists are copied by index
// and must fit the record's arrays.
ESpawner loaded(EField& cell, std::vector<float> weights, std::vector<int32_t> sequence = {}, bool loop = false) {
    ECellInfo record;
    record.hasSpawner = true;
    record.spawnerEnabled[2] = true;
    for (size_t i = 0; i < weights.size(); ++i)
        record.chances[i] = weights[i];
    record.useSequence = !sequence.empty();
    record.loopSequence = loop;
    for (size_t i = 0; i < sequence.size(); ++i)
        record.sequence[i] = sequence[i];
    ESpawner spawner(cell);
    spawner.load(record);
    return spawner;
}

} // namespace

TEST(ESpawner, chancesAreScaledToOneHundred) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    struct Case {
        std::vector<float> weights;
        std::vector<float> percent;
    };
    const Case cases[] = {
        {{1, 1, 2}, {25, 25, 50}},
        {{nan, 1, 3}, {0, 25, 75}},    // a bad weight counts as 0
        {{-4, 1, 1}, {0, 50, 50}},
        {{inf, 1, 1}, {0, 50, 50}},
        {{big, big, 0, big}, {100.0f / 3, 100.0f / 3, 0, 100.0f / 3}}, // the sum overflows a float
        {{0, 0, 0}, {0, 0, 0}},
    };
    EField cell;
    for (const Case& c : cases) {
        ESpawner spawner = loaded(cell, c.weights);
        for (size_t i = 0; i < c.percent.size(); ++i)
            EXPECT_NEAR(spawner.chances[i].chance, c.percent[i], 1e-3) << "weight " << c.weights[0] << ", slot " << i;
        EXPECT_EQ(spawner.chances[29].chance, 0.0f);
    }
}

TEST(ESpawner, drawsTheFirstSlotWhoseRunningSumReachesTheDraw) {
    EField cell;
    const ESpawner spawner = loaded(cell, {1, 1, 2});
    // The running sums for 1, 1, 2 are 25, 50 and 100: a draw of exactly 25 still belongs to slot
    // 0, 25.01 to slot 1.
    const std::pair<float, int32_t> draws[] = {{0, 0}, {25, 0}, {25.01f, 1}, {50, 1}, {50.5f, 2}, {99.99f, 2}};
    for (auto [r, slot] : draws)
        EXPECT_EQ(spawner.chooseSlot(r), slot) << r;
    // Nothing reached (rounding): the largest chance, the first of equal ones.
    EXPECT_EQ(spawner.chooseSlot(100.5f), 2);
    EXPECT_EQ(loaded(cell, {3, 3}).chooseSlot(100.5f), 0);
    // A slot without a chance never comes, even for a draw of 0; with none left, nothing does.
    EXPECT_EQ(loaded(cell, {0, 0, 1}).chooseSlot(0), 2);
    EXPECT_EQ(loaded(cell, {1, 0, 1}).chooseSlot(50), 0);
    const ESpawner none = loaded(cell, {});
    EXPECT_EQ(none.chooseSlot(0), -1);
    EXPECT_EQ(none.chooseSlot(0.01f), -1);
}

TEST(ESpawner, sequenceTurnsLoopOrRunOut) {
    EField cell;
    ESpawner looping = loaded(cell, {1}, {0, 1, -1}, true);
    std::vector<int32_t> turns;
    // The cycle is 30 turns long, not the three filled in: index 3 reads -1 as an unfilled turn,
    // and index 30 starts over with 0.
    for (int i = 0; i < 33; ++i)
        turns.push_back(looping.nextSequenceSlot());
    EXPECT_EQ(std::vector<int32_t>(turns.begin(), turns.begin() + 4), (std::vector<int32_t>{0, 1, -1, -1}));
    EXPECT_EQ(std::vector<int32_t>(turns.begin() + 30, turns.end()), (std::vector<int32_t>{0, 1, -1}));

    ESpawner once = loaded(cell, {1}, {4}, false);
    // Empty turns are used up like filled ones, so it takes thirty calls, not one, to reach the
    // end.
    for (int i = 0; i < 30; ++i)
        once.nextSequenceSlot();
    EXPECT_EQ(once.nextSequenceSlot(), -2) << "used up: the spawner goes on by chance";
    EXPECT_EQ(loaded(cell, {1}).nextSequenceSlot(), -2);
    EXPECT_TRUE(once.isEnabled(2));
    EXPECT_FALSE(once.isEnabled(0));
    EXPECT_FALSE(once.isEnabled(-1));
}
