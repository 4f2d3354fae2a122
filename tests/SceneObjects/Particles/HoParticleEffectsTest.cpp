/*
 * Runs particle effects that the shared pools keep in a list of their own, and checks how they mix
 * with a scene's elements and how they end. An effect is started on an element with a layer and a
 * retain flag; these and its scene decide whether the draw list picks it up. Stepping, stopping
 * and clearing then act on the pools' list and hand instances and particles back for reuse.
 */
#include "Core/Resources/HoResourceManager.h"
#include "ParticleFixture.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scene whose draw list can be read.
class ListedScene : public HoScene {
public:
    using HoScene::HoScene;
    // "element name" or "effect <layer>" per record, in drawing order.
    std::vector<std::string> drawOrder() {
        buildDrawList(&mainGroup);
        std::vector<std::string> order;
        // Kind 0 marks a record whose object is an element; the cast is valid for that kind alone.
        // Other records are named by their depth, so an effect shows up under its layer.
        for (const DrawRecord& record : drawRecords_)
            order.push_back(record.kind == 0 ? std::string(static_cast<ESceneElement*>(record.object)->name)
                                             : "effect " + std::to_string(record.depth));
        return order;
    }
};

// The content set's running effects, started on one element of a scene.
class ParticleEffects : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        definition.parse(manager, "E 100\nL 0.05", "data/particles/");
        emitter.particleSystem = &definition;
    }
    HoParticleSystemInstance* emit(float layer, bool retain = true) {
        return host.pools.emitEffect(&emitter, true, &scene, &emitter, 0, 0, layer, retain);
    }

    FakeSceneHost host;
    ListedScene scene{&host};
    HoScene& other = host.addScene("other");
    ESceneElement& emitter = addElement(scene, "back");
    HoResourceManager manager{nullptr};
    HoParticleSystem definition;
};

TEST_F(ParticleEffects, layeredEffectsOfTheSceneJoinItsDrawOrder) {
    emitter.z.setNumber(10);
    addElement(scene, "front").z.setNumber(0);
    emit(5.7f);
    emit(10);
    emit(-1);                                               // drawn after the elements
    host.pools.emitEffect(&emitter, true, &other, &emitter, 0, 0, 3, true); // another scene's
    // Drawing goes from high depth to low, and at equal depth the element comes before the effect:
    // back and the effect both stand at 10. The layer 5.7 was cut to 5. The effect on layer -1 and
    // the other scene's effect are absent.
    EXPECT_EQ(scene.drawOrder(), (std::vector<std::string>{"back", "effect 10", "effect 5", "front"}));
    EXPECT_EQ(emit(2, false)->layer, 2); // not retained: not in the list
    EXPECT_EQ(scene.drawOrder().size(), 4u);
}

TEST_F(ParticleEffects, runningEffectsStepStopAndGoBack) {
    ESceneElement& second = addElement(scene, "second");
    second.particleSystem = &definition;
    emit(-1);
    emit(-1);
    host.pools.emitEffect(&second, true, &scene, &second, 0, 0, -1, true);
    // Without an element there is nothing to emit: the call returns null and adds no effect, so
    // the counts below stay at three.
    EXPECT_EQ(host.pools.emitEffect(nullptr, true, &scene, nullptr, 0, 0, -1, true), nullptr);
    // One birth a tick with a life of 5 ticks: after three steps each effect has 3 live particles
    // and none has died yet.
    for (int i = 0; i < 3; ++i)
        host.pools.stepEffects();
    EXPECT_EQ(host.pools.runningEffects()[0]->liveCount(), 3);

    // Stopping goes by owner and takes both effects of that element, so 2 instances and 2 x 3 = 6
    // particles return to the pools while the other element's effect runs on.
    host.pools.stopEffects(&emitter);
    ASSERT_EQ(host.pools.runningEffects().size(), 1u);
    EXPECT_EQ(host.pools.runningEffects()[0]->owner, &second);
    EXPECT_EQ(host.pools.freeInstances(), 2);
    EXPECT_EQ(host.pools.freeParticles(), 6);

    host.pools.clearEffects();
    EXPECT_TRUE(host.pools.runningEffects().empty());
    EXPECT_EQ(host.pools.freeInstances(), 3);
}

TEST_F(ParticleEffects, aDeadEffectLeavesTheListWhenStepped) {
    // With an emission period of 0 the instance dies on its first step. Stepping must take it off
    // the list and return it to the pool in the same pass.
    definition.parse(manager, "Q 0 0 0", "data/particles/");
    emit(-1);
    host.pools.stepEffects();
    EXPECT_TRUE(host.pools.runningEffects().empty());
    EXPECT_EQ(host.pools.freeInstances(), 1);
}

} // namespace
