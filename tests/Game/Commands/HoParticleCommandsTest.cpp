/*
 * Checks the commands that start, replace, stop and pre-fill particle effects on scene elements.
 * Each test starts from a lamp with an instance of its own, runs script lines through the stage,
 * steps it and then looks at the elements' instances and the pools. An instance has an owner,
 * whose definition it plays, and may have an anchor, which it follows. Replaced instances move to
 * the element's extra slot to die out there and then return to the pool, which the tests follow by
 * counting.
 */
#include "Core/App/HoTrig.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/System/KRandom.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include <gtest/gtest.h>

#include <string>

using scenecommands::SceneStage;
using scenecommands::init;

namespace {

// The room with the lamp emitting its own definition and the box and the cup holding others,
// as ".particles" elements have them once set up.
class ParticleRoom : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed seeds make the random numbers, and with them the particle counts, the same in each
        // run.
        KRandom::seed(1234);
        KRandom::seedRand(99);
        buildTrigTables();
        for (auto& [element, definition] : {std::pair{&lamp, &lampDefinition}, std::pair{&box, &boxDefinition}}) {
            definition->parse(manager, "E 100\nL 1", "data/particles/");
            element->particleSystem = definition;
            element->hasParticles = true;
            element->active.setNumber(1);
            element->play.setNumber(1);
        }
        lamp.particleInstance = stage.pools.takeInstance(nullptr);
    }
    // The pools report free instances only, so a test has to raise created itself when a command
    // makes new ones. It starts at 1 for the lamp's instance.
    int instancesInUse() const { return created - stage.pools.freeInstances(); }

    SceneStage stage;
    ESceneElement& lamp = stage.element("lamp");
    ESceneElement& box = stage.element("box");
    ESceneElement& cup = stage.element("cup");
    HoResourceManager manager{nullptr};
    HoParticleSystem lampDefinition;
    HoParticleSystem boxDefinition;
    int created = 1;
};

TEST_F(ParticleRoom, particlesWithoutASourceFadesTheOldOnesAndStartsNothing) {
    stage.step(3);
    HoParticleSystemInstance* old = lamp.particleInstance;
    ASSERT_GT(old->liveCount(), 0);
    stage.run(init("particles $lamp"));
    EXPECT_EQ(lamp.particleInstance, nullptr);
    EXPECT_EQ(lamp.extraParticles, old);
    EXPECT_FALSE(old->looping);
    EXPECT_TRUE(old->emissionDone);
    // The fade advances by 1 / (seconds * 100) a step, so 50 s gives 1/5000. The 121 steps below
    // would lower alpha by about 0.024 only, so it is the end of emission that empties the
    // instance.
    EXPECT_FLOAT_EQ(lamp.extraParticlesFadeStep, 1.0f / 5000); // 50 s by default
    const float alpha = old->alphaFactor;
    stage.step();
    EXPECT_LT(old->alphaFactor, alpha);
    stage.step(120); // the last particle's life ends; the instance goes back
    EXPECT_EQ(lamp.extraParticles, nullptr);
    EXPECT_EQ(instancesInUse(), 0);
}

TEST_F(ParticleRoom, particlesTwiceInARowGivesTheReplacedInstanceBackAtOnce) {
    stage.step(3);
    // The first line moves the lamp's own instance to the extra slot and takes a new one. The
    // second puts that new one in the extra slot, so the lamp's first has to go back before
    // another is taken: two instances are enough for three uses.
    stage.run(init("particles $lamp $box 0.5\nparticles $lamp $box 0"));
    ++created; // one more instance than the pools held
    EXPECT_EQ(instancesInUse(), 2) << "the new instance and the one fading";
    EXPECT_EQ(lamp.particleInstance->owner, &box);
    EXPECT_EQ(lamp.particleInstance->anchor, &lamp);
    // A fade time of 0 gives a step of 0, not a division by zero; the instance then leaves when
    // its particles have died.
    EXPECT_EQ(lamp.extraParticlesFadeStep, 0);
    stage.step(150);
    EXPECT_EQ(lamp.extraParticles, nullptr);
    EXPECT_EQ(instancesInUse(), 1);
}

TEST_F(ParticleRoom, particlesTakesTheElementThatGaveTheSourceItsParticles) {
    stage.run(init("particles $lamp $box"));
    // The lamp now plays the box's particles, so the cup gets the box as owner, not the lamp it
    // was pointed at. Only the anchor is the cup.
    stage.runAlone(init("particles $cup $lamp"));
    ASSERT_NE(cup.particleInstance, nullptr);
    EXPECT_EQ(cup.particleInstance->owner, &box);
    EXPECT_EQ(cup.particleInstance->anchor, &cup);
    EXPECT_TRUE(cup.particleInstance->started);
}

TEST_F(ParticleRoom, emitFollowsTheAnchorOnlyWithFollowOne) {
    stage.step();
    const float lampX = lamp.transform.x.number(), lampY = lamp.transform.y.number();
    // After the offsets come follow, looping and layer. The first effect gives 0 1 2; the second
    // gives follow alone, leaving looping off and the layer at -1.
    stage.run(init("emit $box $lamp 5 -3 0 1 2\nemit $box $lamp 5 -3 1"));
    const auto& running = stage.pools.runningEffects();
    ASSERT_EQ(running.size(), 2u);
    const HoParticleSystemInstance& placed = *running[0];
    EXPECT_EQ(placed.anchor, nullptr);
    // Without an anchor the lamp's position is added in once; with one, the offset stays relative
    // at 5.
    EXPECT_FLOAT_EQ(placed.offsetX, lampX + 5);
    EXPECT_FLOAT_EQ(placed.offsetY, lampY - 3);
    EXPECT_TRUE(placed.looping);
    EXPECT_EQ(placed.layer, 2);
    EXPECT_EQ(placed.scene, stage.scene.get());
    const HoParticleSystemInstance& following = *running[1];
    EXPECT_EQ(following.anchor, &lamp);
    EXPECT_FLOAT_EQ(following.offsetX, 5);
    EXPECT_FALSE(following.looping);
    EXPECT_EQ(following.layer, -1);
    EXPECT_EQ(following.owner, &box);
}

TEST_F(ParticleRoom, emitStopEndsOnlyTheElementsOwnEffects) {
    stage.run(init("emit $box $cup\nemit $lamp $cup\nemit $box $lamp"));
    created += 3;
    // Both effects owned by the box end, even the one on the lamp. The lines with an unknown
    // element, or a number for the target, start nothing. Of 4 instances 2 remain: the lamp's own
    // and its effect on the cup.
    stage.runAlone(init("emit_stop $box\nemit_stop $nothing\nemit $nothing $cup\nemit $box 3"));
    ASSERT_EQ(stage.pools.runningEffects().size(), 1u);
    EXPECT_EQ(stage.pools.runningEffects()[0]->owner, &lamp);
    EXPECT_EQ(instancesInUse(), 2);
}

TEST_F(ParticleRoom, preEmitFillsAStartedInstanceOnly) {
    stage.run(init("pre_emit $lamp"));
    EXPECT_EQ(lamp.particleInstance->liveCount(), 0) << "not started yet";
    lamp.play.setNumber(0.5f); // started without pre-emission
    stage.step();
    ASSERT_EQ(lamp.particleInstance->liveCount(), 0);
    // The same command that did nothing before the start now fills the instance at once, without a
    // further step.
    stage.runAlone(init("pre_emit $lamp"));
    EXPECT_EQ(lamp.particleInstance->liveCount(), 99);
    EXPECT_FALSE(lamp.touched);
}

} // namespace
