/*
 * Runs the particle side of an element's tick: when it emits, just ages, clears, restarts or
 * returns its instance to the pools. The fixture's emit() parses a definition from text and hands
 * the element an instance, and must come before the first tick. Each test then sets the play,
 * active or visible value, ticks, and reads live counts and the free counts of the pools.
 */
#include "SceneObjects/Element/ESceneElement.h"

#include "Core/Resources/HoResourceManager.h"
#include "Particles/ParticleFixture.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An element of a scene whose content set hands out the pools, emitting a definition read
// from text.
class ElementParticles : public ParticleTest {
protected:
    void emit(const std::string& text) {
        definition.parse(manager, text.c_str(), "data/particles/");
        element.particleSystem = &definition;
        element.hasParticles = true;
        // Taken from the host's pools, where the tests later look for it among the free instances.
        element.particleInstance = host.pools.takeInstance(nullptr);
        element.active.setNumber(1);
        element.play.setNumber(1);
    }
    HoParticleSystemInstance* instance() const { return element.particleInstance; }

    FakeSceneHost host;
    HoScene& scene = host.addScene("particles_test");
    ESceneElement& element = addElement(scene, "sparks.particles");
    HoResourceManager manager{nullptr};
    HoParticleSystem definition;
};

TEST_F(ElementParticles, thePlayValueChoosesAgeingOrEmitting) {
    emit("E 100\nL 1");
    // Below 1 the instance starts and ages but gives birth to nothing. This first tick also uses
    // up the start, so there is no pre-emission later.
    element.play.setNumber(0.5f);
    for (int i = 0; i < 5; ++i)
        element.tick();
    ASSERT_NE(instance(), nullptr);
    EXPECT_TRUE(instance()->started);
    EXPECT_EQ(instance()->liveCount(), 0);

    element.play.setNumber(1);
    element.tick();
    EXPECT_EQ(instance()->liveCount(), 1);

    element.active.setNumber(0); // inactive: the timers are reset, nothing is born
    element.tick();
    // The particle already born lives on; being inactive stops new ones without clearing the old.
    EXPECT_EQ(instance()->liveCount(), 1);
    EXPECT_EQ(instance()->emissionTimer, 0);
}

TEST_F(ElementParticles, aVisibleElementWithPlayStartsFull) {
    emit("E 100\nL 0.2");
    element.tick();
    EXPECT_EQ(instance()->liveCount(), 19); // pre-emitted over the longest life, then one step
}

TEST_F(ElementParticles, anInvisibleElementClearsItsParticles) {
    emit("E 100\nL 1");
    element.play.setNumber(0.5f); // no pre-emission
    element.tick();
    element.play.setNumber(1);
    for (int i = 0; i < 5; ++i)
        element.tick();
    // One birth a tick. The tick at 0.5 added none.
    EXPECT_EQ(instance()->liveCount(), 5);
    element.visible = false;
    element.tick();
    EXPECT_EQ(instance()->liveCount(), 0);
    // Clearing hands the five particles back to the pool, so they can be used again.
    EXPECT_EQ(host.pools.freeParticles(), 5);
}

TEST_F(ElementParticles, aNegativeActiveValueClearsAndBecomesZero) {
    emit("E 100\nL 1");
    element.play.setNumber(0.5f);
    element.tick();
    element.play.setNumber(1);
    element.tick();
    element.tick();
    element.active.setNumber(-1);
    element.tick();
    EXPECT_EQ(instance()->liveCount(), 0);
    // The negative value works as a single request: once served it reads as plain inactive.
    EXPECT_EQ(element.active.number(), 0);
}

TEST_F(ElementParticles, aDeadInstanceGoesBackToThePoolsOnce) {
    emit("Q 0 0 0"); // no emission period: dead at start
    element.tick();
    // The element drops its pointer as it returns the instance, so the second tick below has
    // nothing left to give back.
    EXPECT_EQ(instance(), nullptr);
    EXPECT_EQ(host.pools.freeInstances(), 1);
    element.tick();
    EXPECT_EQ(host.pools.freeInstances(), 1);
}

TEST_F(ElementParticles, aCopyRunsAnInstanceOfItsOwnAndGivesItBack) {
    emit("E 100\nL 1");
    {
        // The inner block ends the copy's life before the last check, and its destructor returns
        // the instance.
        ESceneElement copy(element);
        EXPECT_EQ(copy.particleSystem, &definition);
        ASSERT_NE(copy.particleInstance, nullptr);
        EXPECT_NE(copy.particleInstance, element.particleInstance);
        // The copy begins afresh and doesn't take over the running state.
        EXPECT_FALSE(copy.particleInstance->started);
        EXPECT_EQ(host.pools.freeInstances(), 0);
    }
    EXPECT_EQ(host.pools.freeInstances(), 1);
}

TEST_F(ElementParticles, aLoopRestartCallsTheScenesEmitStarted) {
    RecordingScene recording(&host);
    ESceneElement& looped = addElement(recording, "loop.particles");
    definition.parse(manager, "Q 0 0 0.02 0.03\nL 1", "data/particles/");
    looped.particleSystem = &definition;
    looped.hasParticles = true;
    looped.particleInstance = host.pools.takeInstance(nullptr);
    looped.play.setNumber(0.5f);
    looped.tick();
    looped.tick(); // the emission period is over; the restart is one tick away
    EXPECT_TRUE(recording.calls.empty());
    looped.tick();
    // At 100 ticks a second, 0.02 is reached on the second tick and 0.03 on the third, where the
    // restart makes its one call.
    EXPECT_EQ(recording.calls, std::vector<std::string>{"e_emit_started"});
}

} // namespace
