/*
 * Drives effects by ticking the nodes they are attached to and checks when they step, finish and
 * disappear. The first tests use a journalling probe to pin down the shared life cycle: an effect
 * steps up to its limit, finishes one tick later and is removed the tick after that. The bounce,
 * whirl, implode and match tests then compare positions and scales with worked values at chosen
 * ticks. Cell effects report to a recording board, which notes the requests without carrying them
 * out.
 */
#include "MiniGames/Match3Engine/Effects/EEffect.h"
#include "MiniGames/Match3Engine/Effects/EEffectBounce.h"
#include "MiniGames/Match3Engine/Effects/EEffectImplode.h"
#include "MiniGames/Match3Engine/Effects/EEffectMatch4.h"
#include "MiniGames/Match3Engine/Effects/EEffectWhirl.h"
#include "MiniGames/Match3Engine/EField.h"
#include "MiniGames/Match3Engine/EFieldBoard.h"
#include "MiniGames/Match3Engine/EFigure.h"
#include "Platform/System/KRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace NSMatch3;

namespace {

// Writes what happens to it into a shared journal: "<name> step <count>", "<name> told",
// "<name> finish".
class Probe : public EEffect, public EEffectListener {
public:
    // The probe is its own listener, so the listener call and the finish action land in one
    // journal and their order can be compared. Probes on one node that should run side by side
    // need different keys, because starting an effect ends the running one with the same key.
    Probe(EElement& target, std::string probeName, uint32_t steps, std::vector<std::string>& log, int32_t probeKey = 100)
        : EEffect(target, probeKey), name(std::move(probeName)), journal(log) {
        limit = steps;
        listener = this;
    }
    void step() override { journal.push_back(name + " step " + std::to_string(count)); }
    // The entry is written before the base class acts, so it precedes anything that the follow-up
    // started there might write.
    void onFinished() override {
        journal.push_back(name + " finish");
        EEffect::onFinished();
    }
    void effectFinished(EEffect&, int32_t reason) override { journal.push_back(name + " told " + std::to_string(reason)); }

    std::string name;
    std::vector<std::string>& journal;
};

// The cast is unchecked, so the node may carry nothing but probes.
std::vector<std::string> names(const EElement& node) {
    std::vector<std::string> out;
    for (const auto& effect : node.effects())
        out.push_back(static_cast<const Probe&>(*effect).name);
    return out;
}

// Stores the requests and leaves the cells as they are. A cleared cell therefore keeps its figure,
// which lets the tests look at its state after an effect has ended.
class RecordingBoard : public EFieldBoard {
public:
    void clearLater(EField& cell) override { cleared.push_back(&cell); }
    void drawOnTop(EElement& figure) override { raised.push_back(&figure); }
    std::vector<EField*> cleared;
    std::vector<EElement*> raised;
};

} // namespace

TEST(EEffect, stepsToItsLimitThenFinishesThenGoes) {
    EElement node;
    std::vector<std::string> journal;
    EEffect::start<Probe>(node, "a", 3u, journal);
    // With a limit of 3, ticks 1 to 3 step and tick 4 finishes without a step. The effect stays in
    // the list, marked finished, until a fifth tick removes it.
    for (int tick = 1; tick <= 4; ++tick)
        node.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a step 1", "a step 2", "a step 3", "a told 0", "a finish"}));
    ASSERT_EQ(node.effects().size(), 1u) << "finished, kept until the next update";
    EXPECT_TRUE(node.effects()[0]->finished);
    node.tick();
    EXPECT_TRUE(node.effects().empty());
    EXPECT_EQ(journal.size(), 5u);
}

TEST(EEffect, effectsFinishingTogetherGoTogetherAndTheRestKeepTheirOrder) {
    EElement node;
    std::vector<std::string> journal;
    const std::pair<const char*, uint32_t> effects[] = {{"a", 2}, {"b", 5}, {"c", 2}, {"d", 5}, {"e", 2}};
    // The letter serves as the key, so the five keys differ and no start ends an earlier effect.
    for (auto [name, steps] : effects)
        EEffect::start<Probe>(node, name, steps, journal, int32_t(name[0]));
    // Tick 3 finishes a, c and e, whose limit is 2, but all five are still listed. Tick 4 removes
    // those three in one pass, which must neither skip a neighbour nor reorder b and d.
    for (int tick = 1; tick <= 3; ++tick)
        node.tick();
    EXPECT_EQ(names(node), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    node.tick();
    EXPECT_EQ(names(node), (std::vector<std::string>{"b", "d"}));
}

// Finishing runs the listener, then the finish action, which starts the follow-up; an effect
// already finished is not finished twice.
TEST(EEffect, aNewEffectEndsTheRunningOneOfItsKey) {
    EElement node;
    std::vector<std::string> journal;
    Probe& first = EEffect::start<Probe>(node, "first", 10u, journal, 7);
    first.followUp = std::make_unique<Probe>(node, "next", 1u, journal, 8);
    EEffect::start<Probe>(node, "other", 10u, journal, 9);
    node.tick();
    journal.clear();
    // Ending "first" starts its follow-up before "second" is attached, which is why "next" comes
    // ahead of "second" in the list.
    EEffect::start<Probe>(node, "second", 10u, journal, 7);
    EXPECT_EQ(journal, (std::vector<std::string>{"first told 0", "first finish"}));
    EXPECT_EQ(names(node), (std::vector<std::string>{"first", "other", "next", "second"}));
    // "second" is ended before it ever stepped and still gets both calls. "first" has the same key
    // and is still listed, but being finished it adds nothing to the journal.
    EEffect::start<Probe>(node, "third", 10u, journal, 7);
    EXPECT_EQ(journal, (std::vector<std::string>{"first told 0", "first finish", "second told 0", "second finish"}));
    node.tick();
    EXPECT_EQ(names(node), (std::vector<std::string>{"other", "next", "third"}));
}

TEST(EEffect, deletingEffectsSkipsTheirFinish) {
    EElement node;
    std::vector<std::string> journal;
    EEffect::start<Probe>(node, "a", 10u, journal);
    // Unlike ending by key, deletion removes the effect at once and calls neither the listener nor
    // the finish action.
    node.deleteEffects();
    EXPECT_TRUE(node.effects().empty());
    EXPECT_TRUE(journal.empty());
}

TEST(EEffectBounce, aSecondLandingRestartsFromScaleOne) {
    KRandom::seedRand(5);
    EField cell;
    cell.width = 40;
    cell.startBounce(0);
    for (int tick = 0; tick < 7; ++tick)
        cell.tick();
    auto& first = static_cast<EEffectBounce&>(*cell.effects()[0]);
    ASSERT_GE(first.frequency, 1);
    ASSERT_LE(first.frequency, 5);
    // The stretch is a sine that decays over 100 ticks. With frequency 1 after 7 ticks, sin(0.44)
    // is about 0.426, times 0.15 and divided by e^0.35 gives about 0.045, so the scale is 1.045
    // and the offset 0.9. None of the frequencies 1 to 5 brings the sine to zero at this tick, so
    // the scale is sure to differ from 1.
    const float t = 7.0f / 100, d = std::sin(2 * 3.14159265f * float(first.frequency) * t) * 0.15f / std::exp(5 * t);
    EXPECT_NEAR(cell.scaleX, 1 + d, 1e-5);
    EXPECT_NEAR(cell.offsetY, 40 * d * 0.5f, 1e-4);
    ASSERT_NE(cell.scaleX, 1.0f);

    // The second landing comes while the cell is still stretched. Its start scale must be 1 and
    // not the current value, or repeated landings would leave the cell deformed for good.
    cell.startBounce(0);
    EXPECT_TRUE(first.finished);
    // The finished first bounce keeps index 0 until the next tick, so the new one is at index 1.
    // That tick also ends the life of the first reference.
    auto& second = static_cast<EEffectBounce&>(*cell.effects()[1]);
    EXPECT_EQ(second.startScaleX, 1.0f);
    EXPECT_EQ(second.startScaleY, 1.0f);
    // One hundred steps and one more tick to finish, after which scale and offset must be exactly
    // at rest.
    for (int tick = 0; tick < 101; ++tick)
        cell.tick();
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(cell.scaleX, 1.0f);
    EXPECT_EQ(cell.offsetY, 0.0f);
}

TEST(EEffectWhirl, tracesAFigureEightBackToItsStart) {
    EElement figure;
    figure.x = 30;
    figure.y = -20;
    KRandom::seed(17);
    auto& whirl = EEffect::start<EEffectWhirl>(figure, 10.0f, 2.0f);
    // Two seconds at 100 ticks a second.
    EXPECT_EQ(whirl.limit, 200u);
    EXPECT_EQ(std::fabs(whirl.amplitude), 10.0f);
    float left = 30, right = 30;
    int steps = 0;
    while (!whirl.finished) {
        figure.tick();
        left = std::min(left, figure.x);
        right = std::max(right, figure.x);
        // The tick that finishes the effect makes no step and is left out, so the count equals the
        // limit.
        steps += whirl.finished ? 0 : 1;
    }
    EXPECT_EQ(steps, 200);
    EXPECT_GE(left, 20.0f - 1e-4f);
    EXPECT_LE(right, 40.0f + 1e-4f);
    // The figure may swing 10 to either side of x = 30, that is from 20 to 40. A width above 19
    // shows that both lobes were traced, as one lobe alone would span about 10.
    EXPECT_GT(right - left, 19.0f);
    EXPECT_NEAR(figure.x, 30, 1e-3);
    EXPECT_NEAR(figure.y, -20, 1e-3);

    // The turn is drawn from the kit's generator: the same seed, the same turn; both turns occur.
    std::vector<float> turns;
    // The sign of the amplitude is the turn. Each seed is set twice, so the second start must draw
    // the same sign as the first.
    for (uint32_t seed = 0; seed < 16; ++seed) {
        KRandom::seed(seed);
        turns.push_back(EEffect::start<EEffectWhirl>(figure, 10.0f, 1.0f).amplitude);
        KRandom::seed(seed);
        EXPECT_EQ(EEffect::start<EEffectWhirl>(figure, 10.0f, 1.0f).amplitude, turns.back()) << seed;
    }
    EXPECT_NE(std::count(turns.begin(), turns.end(), 10.0f), 0);
    EXPECT_NE(std::count(turns.begin(), turns.end(), -10.0f), 0);
}

TEST(EEffectWhirl, aDurationWithoutStepsEndsAtTheNextUpdate) {
    for (float duration : {-1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()}) {
        EElement figure;
        figure.x = 5;
        auto& whirl = EEffect::start<EEffectWhirl>(figure, 10.0f, duration);
        // Negative, zero and non-finite durations all become a limit of 0, so the next tick
        // finishes the effect without moving the figure.
        EXPECT_EQ(whirl.limit, 0u) << duration;
        figure.tick();
        EXPECT_TRUE(whirl.finished) << duration;
        EXPECT_EQ(figure.x, 5.0f);
    }
    EElement figure;
    // 1e30 seconds is far more ticks than 32 bits hold. The limit must be clamped before the
    // conversion, since converting an out-of-range float to an integer is undefined in C++.
    EXPECT_EQ(EEffect::start<EEffectWhirl>(figure, 1.0f, 1e30f).limit, std::numeric_limits<uint32_t>::max());
}

namespace {

// A row of cells on a board, each holding a figure.
struct Row {
    // Both vectors get their final size here, because cells point into figures and the tests keep
    // cell addresses. Resizing either one later would leave those pointers dangling.
    explicit Row(int count) : cells(size_t(count)), figures(size_t(count)) {
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i].board = &board;
            cells[i].x = 10.0f * float(i);
            cells[i].figure = &figures[i];
            cells[i].addChild(&figures[i]);
        }
    }
    RecordingBoard board;
    std::vector<EField> cells;
    std::vector<EFigure> figures;
};

} // namespace

TEST(EEffectImplode, shrinksInTwoPulsesThenClearsTheCell) {
    Row row(2);
    EField& cell = row.cells[0];
    EEffect::start<EEffectImplode>(cell);
    EXPECT_TRUE(cell.isBusy());
    struct Sample {
        int tick;
        float scale;
    };
    // The scale falls to 0 at tick 50, has risen again to about a third at tick 74 and is almost
    // gone at tick 100.
    const Sample samples[] = {{25, 0.9f}, {50, 0.0f}, {74, 0.33f}, {100, 0.013f}};
    int tick = 0;
    for (const Sample& sample : samples) {
        while (tick < sample.tick) {
            cell.tick();
            ++tick;
            ASSERT_TRUE(cell.isBusy()) << tick;
        }
        EXPECT_NEAR(row.figures[0].scaleX, sample.scale, 0.02) << tick;
    }
    EXPECT_TRUE(row.board.cleared.empty());
    // Tick 101 finishes the effect and asks the board to clear the cell. The scale is not reset to
    // 1, so the figure does not flash back to full size before it is released.
    cell.tick();
    EXPECT_EQ(row.board.cleared, (std::vector<EField*>{&cell}));
    EXPECT_NEAR(row.figures[0].scaleX, 0.013f, 0.001) << "kept until the board releases the figure";

    // A cell that lost its figure meanwhile is left alone.
    EField& emptied = row.cells[1];
    EEffect::start<EEffectImplode>(emptied);
    // The figure is still a child of the cell, so its untouched scale of 1 shows that the effect
    // looks at the cell's figure pointer.
    emptied.figure = nullptr;
    for (int i = 0; i < 101; ++i)
        emptied.tick();
    EXPECT_EQ(row.board.cleared.size(), 1u);
    EXPECT_EQ(row.figures[1].scaleX, 1.0f);
}

TEST(EEffectMatch4, slidesTheOthersInThenImplodesTheFirst) {
    Row row(5);
    // The first entry is the cell the others slide into, here the middle one at x = 20. Just its
    // figure is raised to be drawn on top.
    std::vector<EField*> match = {&row.cells[2], &row.cells[0], &row.cells[1], &row.cells[3], &row.cells[4]};
    EField& first = row.cells[2];
    EEffect::start<EEffectMatch4>(first, match);
    EXPECT_EQ(row.board.raised, (std::vector<EElement*>{&row.figures[2]}));
    for (int tick = 1; tick <= 15; ++tick)
        for (EField& cell : row.cells)
            cell.tick();
    EXPECT_FLOAT_EQ(row.cells[0].offsetX, 10); // half of the way from 0 to 20
    EXPECT_FLOAT_EQ(row.cells[4].offsetX, -10);
    EXPECT_EQ(first.offsetX, 0.0f);
    for (EField& cell : row.cells)
        EXPECT_TRUE(cell.isBusy());
    // The slide takes 30 steps and finishes on tick 31. The four others are then handed to the
    // board and their offsets return to 0.
    for (int tick = 16; tick <= 31; ++tick)
        for (EField& cell : row.cells)
            cell.tick();
    EXPECT_EQ(row.board.cleared, (std::vector<EField*>{&row.cells[0], &row.cells[1], &row.cells[3], &row.cells[4]}));
    for (EField& cell : row.cells)
        EXPECT_EQ(cell.offsetX, 0.0f);
    // The finished slide is still at index 0, with the implode it started behind it.
    ASSERT_EQ(first.effects().size(), 2u);
    EXPECT_EQ(first.effects()[1]->key, EEffect::kImplode);
    EXPECT_EQ(first.effects()[1]->count, 1u) << "the implode steps in the tick the slide finished";
    EXPECT_TRUE(row.cells[0].isBusy()) << "cleared cells stay busy until released";
}
