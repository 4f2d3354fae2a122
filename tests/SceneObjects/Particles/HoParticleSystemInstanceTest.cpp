/*
 * Steps particle instances tick by tick and checks when particles are born, where, how long they
 * live and what is given back. A test parses a short text into the definition, starts the instance
 * with the fake owner and calls update(2), the mode that emits. Times in the text are seconds and
 * a second is 100 ticks, so most expected numbers are tick counts. Particles come from the owner's
 * pools, whose free counts show what was returned.
 */
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include "Core/Resources/HoResourceManager.h"
#include "ParticleFixture.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Particles/HoParticle.h"
#include "SceneObjects/Particles/HoParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class ParticleInstance : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        // The instance takes its particles from the owner's pools, so this has to be set before a
        // test starts it.
        owner.pools = &pools;
    }

    HoParticleSystem& define(const std::string& text) {
        definition.parse(manager, text.c_str(), "data/particles/");
        return definition;
    }

    // Starts the instance as an element starts its own.
    void start() { instance.start(&owner, true, nullptr, &owner, 0, 0, -1); }

    HoResourceManager manager{nullptr};
    HoParticleSystem definition;
    FakeParticleOwner owner;
    HoParticleSystemInstance instance{&definition};
};

TEST_F(ParticleInstance, theFirstBirthWaitsForTheStartDelayAndSoDoTheChildren) {
    // The delay is drawn between 0.5 and 1 second, that is 50 to 100 ticks.
    define("Q 0.5 1\nE 100\nL 5");
    HoParticleSystem child;
    child.parse(manager, "E 100\nL 5", "data/particles/");
    definition.subSystems.append(&child);

    // Starts above the 200-tick cap of the loop below, so that the first seed already replaces it.
    int earliest = 1000, latest = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        KRandom::seed(seed);
        start();
        ASSERT_EQ(instance.children.size(), 1u);
        // Taken anew for each seed, because start() builds the children again and a reference from
        // the round before would not be valid.
        HoParticleSystemInstance& sub = *instance.children[0];
        const int32_t childTimer = sub.emissionTimer;
        int tick = 0;
        while (instance.liveCount() == 0 && tick < 200) {
            ++tick;
            instance.update(2);
            // The child is checked just while the parent has no particle; from the tick of the
            // first birth on it may step.
            if (instance.liveCount() == 0) {
                EXPECT_EQ(sub.emissionTimer, childTimer) << "the child stepped before its parent's first birth";
                EXPECT_EQ(sub.liveCount(), 0);
            }
        }
        earliest = std::min(earliest, tick);
        latest = std::max(latest, tick);
    }
    EXPECT_GE(earliest, 50);
    EXPECT_LE(latest, 100);
    // Twenty seeds must not all give the same tick, which shows that the delay is drawn from its
    // range and not fixed at one end.
    EXPECT_LT(earliest, latest);
}

TEST_F(ParticleInstance, aLoopEmitsForItsPeriodRestsUntilItsRestartAndCallsTheScene) {
    // The loop emits for 2 seconds and restarts 3 seconds after its start: 200 ticks of births,
    // then 100 of rest. As age counts from 1, a life of two ticks ends on the tick after the
    // birth, so no old particle is mistaken for a new birth.
    define("Q 0 0 2 3\nE 100\nL 0.02"); // one birth a tick, each living two ticks
    start();
    std::string timeline; // one mark per tick: '+' a birth, '.' none
    for (int tick = 1; tick <= 700; ++tick) {
        instance.update(2);
        timeline += instance.liveCount() > 0 ? '+' : '.';
        if (tick == 299) {
            EXPECT_EQ(owner.emitStartedCalls, 0);
        }
        if (tick == 300) {
            EXPECT_EQ(owner.emitStartedCalls, 1);
        }
    }
    // Index 299 is tick 300, where the second round starts. It emits up to tick 499, rests from
    // 500 to 599 and starts again at 600. The owner is told of the restarts at 300 and 600 but not
    // of the first start, hence 2 calls.
    EXPECT_EQ(timeline.substr(299, 200), std::string(200, '+'));
    EXPECT_EQ(timeline.substr(499, 100), std::string(100, '.'));
    EXPECT_EQ(timeline[599], '+');
    EXPECT_EQ(owner.emitStartedCalls, 2);
    EXPECT_TRUE(instance.alive);
}

TEST_F(ParticleInstance, withoutLoopingTheInstanceDiesWithItsLastParticle) {
    define("Q 0 0 2\nE 100\nL 0.5");
    instance.start(&owner, false, nullptr, &owner, 0, 0, -1);
    int tick = 0;
    // The cap of 1000 ends the test if the instance never dies. As long as it is alive some
    // particle must be live, so it dies on the very tick its last particle goes.
    while (instance.alive && tick < 1000) {
        ++tick;
        instance.update(2);
        if (instance.alive) {
            EXPECT_GT(instance.liveCount(), 0) << tick;
        }
    }
    // The last particle has age 1 at tick 199 and reaches its life of 50 at 199 + 49 = 248.
    EXPECT_EQ(tick, 248); // last birth at tick 199, fifty ticks of life counted from 1
    EXPECT_EQ(instance.liveCount(), 0);
    EXPECT_EQ(owner.emitStartedCalls, 0);
}

// Lives drawn from a range: a later birth often dies before an earlier one, and each dies on
// the tick its own life ends, no sooner and no later.
TEST_F(ParticleInstance, eachParticleDiesWhenItsOwnLifeEnds) {
    define("C 1 4\nE 100 300\nL 0.01 0.4");
    start();
    struct Seen {
        int firstTick;
        int32_t life;
    };
    std::map<const HoParticle*, Seen> seen;
    int deaths = 0;
    for (int tick = 0; tick < 300; ++tick) {
        instance.update(2);
        std::set<const HoParticle*> live(instance.particles.begin(), instance.particles.end());
        for (auto it = seen.begin(); it != seen.end();) {
            // The age counts the first tick as 1. A particle first seen at tick 10 with a life of
            // 5 must be gone at tick 14, since 14 - 10 + 1 = 5, and still be there at 13.
            const int age = tick - it->second.firstTick + 1;
            if (live.count(it->first)) {
                EXPECT_LT(age, it->second.life) << "tick " << tick;
                ++it;
            } else {
                EXPECT_EQ(age, it->second.life) << "tick " << tick;
                ++deaths;
                it = seen.erase(it);
            }
        }
        // Dead entries were erased above, so a particle object that the pool hands out again gets
        // a fresh record. For one already known, emplace changes nothing and the first tick stays.
        for (const HoParticle* p : live)
            seen.emplace(p, Seen{tick, p->life});
    }
    // Makes sure that enough particles lived and died for the checks in the loop to mean
    // something.
    EXPECT_GT(deaths, 100);
}

TEST_F(ParticleInstance, theLimitStopsBirthsInsideOneEmission) {
    // The limit of 10 is below the 15 births of a single emission, so it has to be tested at each
    // birth and not just between emissions.
    define("Z 10\nC 15\nE 100\nL 0.1");
    start();
    instance.update(2);
    EXPECT_EQ(instance.liveCount(), 10);
    EXPECT_TRUE(instance.emissionDone);
    for (int i = 0; i < 50; ++i)
        instance.update(2);
    EXPECT_EQ(instance.liveCount(), 0);
    // Reaching the limit ends a looping instance too: once the ten particles have lived their 10
    // ticks it dies, and all ten are back in the pool.
    EXPECT_FALSE(instance.alive);
    EXPECT_EQ(pools.freeParticles(), 10);
}

TEST_F(ParticleInstance, modesAndTheMultiplierDecideBirths) {
    define("C 3\nE 100\nL 10");
    start();
    instance.update(1); // ages, never emits
    instance.update(0);
    EXPECT_EQ(instance.liveCount(), 0);
    instance.update(2);
    EXPECT_EQ(instance.liveCount(), 3);

    // A multiplier of 0 turns births off altogether, even over 100 emitting ticks.
    pools.multiplier = 0;
    start();
    for (int i = 0; i < 100; ++i)
        instance.update(2);
    EXPECT_EQ(instance.liveCount(), 0);
}

TEST_F(ParticleInstance, birthsLieOnTheRectangleRing) {
    define("S 5 10\nT 5 10\nC 50\nE 100\nL 10");
    start();
    instance.update(2);
    ASSERT_EQ(instance.liveCount(), 50);
    bool sides[4] = {};
    // A birth lies within 10 of the centre on both axes but outside the inner square of 5, so at
    // least one coordinate is 5 or more. The four flags show that births reach each side of the
    // ring and not just one.
    for (const HoParticle* p : instance.particles) {
        const float ax = std::fabs(p->birthX), ay = std::fabs(p->birthY);
        EXPECT_LE(ax, 10);
        EXPECT_LE(ay, 10);
        EXPECT_TRUE(ax >= 5 || ay >= 5) << p->birthX << ", " << p->birthY;
        sides[0] |= p->birthX > 5;
        sides[1] |= p->birthX < -5;
        sides[2] |= p->birthY > 5;
        sides[3] |= p->birthY < -5;
    }
    EXPECT_TRUE(sides[0] && sides[1] && sides[2] && sides[3]);
}

TEST_F(ParticleInstance, equalInnerAndOuterSizesGiveTheOutline) {
    for (const char* text : {"S 5\nT 3\nC 20\nE 100\nL 10", "S 0\nT 0\nC 20\nE 100\nL 10"}) {
        SCOPED_TRACE(text);
        HoParticleSystem ring;
        ring.parse(manager, text, "data/particles/");
        HoParticleSystemInstance emitter(&ring);
        emitter.start(&owner, true, nullptr, &owner, 0, 0, -1);
        emitter.update(2);
        ASSERT_EQ(emitter.liveCount(), 20);
        // Extents of 0 are raised to 0.1, so the second text still has an outline to be born on: a
        // square reaching 0.1 from the centre.
        const float hx = std::max(ring.extentX[0], 0.1f), hy = std::max(ring.extentY[0], 0.1f);
        for (const HoParticle* p : emitter.particles) {
            const float ax = std::fabs(p->birthX), ay = std::fabs(p->birthY);
            EXPECT_LE(ax, hx + 1e-4f);
            EXPECT_LE(ay, hy + 1e-4f);
            EXPECT_TRUE(std::fabs(ax - hx) < 1e-4f || std::fabs(ay - hy) < 1e-4f) << ax << ", " << ay;
        }
        // Gives the particles back to the pools before this local instance goes out of scope.
        emitter.clear();
    }
}

TEST_F(ParticleInstance, aRefusedBirthCountsInItsEmission) {
    define("S 5 10\nT 5 10\nC 40\nE 100\nL 10");
    start();
    instance.spawnLimitX = 5; // refuses every birth with |x| >= 5
    // 40 births are tried in this one tick. Fewer than 40 live particles shows that a refused
    // birth is not made up for by another try.
    instance.update(2);
    EXPECT_GT(instance.liveCount(), 0);
    EXPECT_LT(instance.liveCount(), 40);
    for (const HoParticle* p : instance.particles)
        EXPECT_LT(std::fabs(p->birthX), 5);
    EXPECT_LE(pools.freeParticles(), 1); // a refused particle is taken again by the next birth
}

TEST_F(ParticleInstance, anUnusableDefinitionRunsOnlyItsChildren) {
    define("unknown line");
    ASSERT_TRUE(definition.unusable);
    HoParticleSystem child;
    child.parse(manager, "E 100\nL 5", "data/particles/");
    definition.subSystems.append(&child);
    start();
    EXPECT_TRUE(instance.children.empty()); // nothing of the start happens without a usable definition
    // The child is attached by hand because start() added none. That lets preEmit, update and
    // clear be checked for passing through a parent whose own definition cannot emit.
    instance.children.push_back(std::make_unique<HoParticleSystemInstance>(&child));
    instance.children[0]->start(&owner, true, nullptr, &owner, 0, 0, -1);
    instance.preEmit();
    instance.update(2);
    EXPECT_EQ(instance.liveCount(), 0);
    EXPECT_GT(instance.children[0]->liveCount(), 0);
    instance.clear();
    // clear() reaches into the children and takes their particles, but leaves the child instances
    // in place.
    EXPECT_EQ(instance.children[0]->liveCount(), 0);
}

TEST_F(ParticleInstance, preEmitStartsTheEffectFull) {
    define("E 100\nL 0.3");
    start();
    instance.preEmit();
    // The life of 0.3 seconds is 30 ticks, and pre-emission runs that many. The particle born
    // first has then reached age 30 and is gone, which leaves 29.
    EXPECT_EQ(instance.liveCount(), 29); // one birth a tick; the oldest reached its life
}

// A file's counts past any real effect are cut, each logged once: births at the live-particle
// bound, a pre-emission of a life of 2e7 seconds at kMaxPreEmitTicks.
TEST_F(ParticleInstance, hugeBirthCountsAndLivesAreCutOnce) {
    define("C 1000000000\nE 100\nL 20000000");
    start();
    instance.update(2);
    EXPECT_EQ(instance.liveCount(), HoParticleSystemInstance::kMaxLiveParticles);
    // A second tick at the bound must add neither particles nor another log line.
    instance.update(2);
    EXPECT_EQ(instance.liveCount(), HoParticleSystemInstance::kMaxLiveParticles);
    define("C 1\nE 100\nL 20000000");
    start();
    // A life of 2e7 seconds is 2e9 ticks, cut to 3000. Two calls with one birth a tick give 6000,
    // which stays under the live-particle bound, and the cut is logged just once.
    instance.preEmit();
    instance.preEmit();
    EXPECT_EQ(instance.liveCount(), 2 * HoParticleSystemInstance::kMaxPreEmitTicks);
    const std::string log = logText();
    EXPECT_NE(log.find("Particles (unnamed): 1000000000 births an emission, cut at 20000 live particles"),
              std::string::npos) << log;
    EXPECT_NE(log.find("Particles (unnamed): pre-emission of 2000000000 ticks cut to 3000"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST_F(ParticleInstance, worldSpaceBirthsStayWhereTheAnchorWas) {
    define("O B 1\nS 0\nT 0\nE 100\nL 10");
    owner.state.absX = 40;
    owner.state.absY = -20;
    start();
    instance.positionX = 5;
    instance.update(2);
    ASSERT_EQ(instance.liveCount(), 1);
    // The birth is at the anchor plus the instance's own position: 40 + 5 = 45. The tolerance
    // covers the smallest extent of 0.1, which applies even when the text says 0.
    EXPECT_NEAR(instance.particles[0]->birthX, 45, 0.11);
    EXPECT_NEAR(instance.particles[0]->birthY, -20, 0.11);
}

TEST_F(ParticleInstance, pooledInstancesComeBackResetAndClearedOnce) {
    define("C 4\nE 100\nL 10");
    HoParticleSystemInstance* pooled = pools.takeInstance(&definition);
    EXPECT_FALSE(pooled->started);
    pooled->start(&owner, true, nullptr, &owner, 0, 0, -1);
    pooled->update(2);
    EXPECT_EQ(pooled->liveCount(), 4);
    // Giving the instance back also returns its 4 particles, so both free counts are checked.
    pools.giveInstance(pooled);
    EXPECT_EQ(pools.freeInstances(), 1);
    EXPECT_EQ(pools.freeParticles(), 4);
    // The same object comes back, so whatever the last user left in it would show up here. It must
    // be unstarted and empty, with the definition just passed in, in this case null.
    HoParticleSystemInstance* again = pools.takeInstance(nullptr);
    EXPECT_EQ(again, pooled);
    EXPECT_FALSE(again->started);
    EXPECT_EQ(again->definition, nullptr);
    EXPECT_EQ(again->liveCount(), 0);
    EXPECT_EQ(pools.freeInstances(), 0);
}

} // namespace
