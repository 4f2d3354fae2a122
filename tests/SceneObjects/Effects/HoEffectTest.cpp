#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Effects/Transform/HoEffectMove.h"
#include "SceneObjects/Effects/Transform/HoEffectRotate.h"
#include "SceneObjects/Effects/Transform/HoEffectRotateTo.h"
#include "SceneObjects/Effects/Values/HoEffectHover.h"
#include "SceneObjects/Effects/Values/HoEffectTick.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the form-3 callbacks saw: "finish <id>" and "step <id>", in order.
std::vector<std::string> events;
// Run inside a finish callback, with the effect that finished.
std::function<void(HoEffect*)> duringFinish;

void recordFinish(HoEffect* effect) {
    events.push_back("finish " + std::to_string(effect->id));
    if (duringFinish)
        duringFinish(effect);
}
void recordStep(HoEffect* effect) { events.push_back("step " + std::to_string(effect->id)); }

std::string finishOf(const HoEffect* effect) { return "finish " + std::to_string(effect->id); }

// A scene with two elements, stepped as the scene's update steps each element's effects.
struct EffectScene : ::testing::Test {
    FakeSceneHost host;
    HoScene& scene = host.addScene("room");
    ESceneElement& first = addElement(scene, "first");
    ESceneElement& second = addElement(scene, "second");

    void SetUp() override {
        buildTrigTables();
        events.clear();
        duringFinish = nullptr;
    }
    void TearDown() override { duringFinish = nullptr; }

    template <class Effect>
    Effect* add(Effect* effect, bool recorded = true) {
        if (recorded) {
            effect->onFinish.setNative(recordFinish);
            effect->onStep.setNative(recordStep);
        }
        effect->element->effects.append(effect);
        return effect;
    }
    void updates(int count) {
        for (int i = 0; i < count; ++i)
            for (ESceneElement* element : heldPointers(scene.elements()))
                element->updateEffects();
    }
};

} // namespace

TEST_F(EffectScene, TheFinishCallbackRunsOnceInTheStepAfterFinishing) {
    // Three steps: steps 1 and 2 report, step 3 finishes, step 4 runs the callback.
    HoEffectMove* move = add(new HoEffectMove(0, &first, 30, 0, 0.03f));
    const uint32_t id = move->id;
    updates(3);
    EXPECT_EQ(events, (std::vector<std::string>{"step " + std::to_string(id), "step " + std::to_string(id)}));
    EXPECT_TRUE(move->finished);
    EXPECT_EQ(first.effects.count(), 1);
    updates(1);
    EXPECT_EQ(events.back(), "finish " + std::to_string(id));
    EXPECT_EQ(first.effects.count(), 0);
    updates(3);
    EXPECT_EQ(events.size(), 3u);

    // Finished in its first step (time 0): the callback still waits for the next step.
    events.clear();
    const std::string instantFinish = finishOf(add(new HoEffectMove(0, &first, 5, 6, 0)));
    updates(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(first.x.number(), 5);
    EXPECT_EQ(first.y.number(), 6);
    updates(1);
    EXPECT_EQ(events, (std::vector<std::string>{instantFinish}));

    // Removed without notification: no callback, ever.
    events.clear();
    HoEffectMove* removed = add(new HoEffectMove(0, &first, 5, 6, 0));
    updates(1);
    EXPECT_TRUE(first.effects.remove(removed));
    updates(2);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(first.effects.remove(removed));
}

// A finish callback that starts the same effect again, which a newer one of its kind cancels at
// once (a ghost-out followed by a ghost-in): one end per update, not a loop within one update.
TEST_F(EffectScene, AnEffectEndedWhileTheListIsWalkedEndsInTheNextUpdate) {
    int restarts = 0;
    duringFinish = [&](HoEffect*) {
        if (++restarts > 50) // without the rule the walk would never end
            return;
        HoEffectMove* again = add(new HoEffectMove(0, &first, 5, 6, 1));
        again->finished = true;
    };
    add(new HoEffectMove(0, &first, 5, 6, 0));
    updates(2);
    EXPECT_EQ(events.size(), 1u) << "the first end";
    updates(3);
    EXPECT_EQ(events.size(), 4u) << "one end in each update";
}

TEST_F(EffectScene, NewerEffectsOfTheSameKindCancelOlderOnes) {
    // Each row: the older effect, the newer one, whether the newer cancels the older.
    EValue cell, other;
    cell.setNumber(0);
    other.setNumber(0);
    struct Row {
        const char* name;
        std::function<HoEffect*()> older, newer;
        bool cancels;
    } rows[] = {
        {"second move", [&] { return new HoEffectMove(0, &first, 10, 0, 1); },
         [&] { return new HoEffectMove(0, &first, 0, 10, 1); }, true},
        {"move on another element", [&] { return new HoEffectMove(0, &first, 10, 0, 1); },
         [&] { return new HoEffectMove(0, &second, 0, 10, 1); }, false},
        {"rotate after rotate-to", [&] { return new HoEffectRotateTo(&first, 90, false, 1); },
         [&] { return new HoEffectRotate(&first, 45, 1); }, true},
        {"hovers on two elements", [&] { return new HoEffectHover(&first, true, false, 1, 1); },
         [&] { return new HoEffectHover(&second, true, false, 1, 1); }, false},
        {"two ticks on one cell", [&] { return new HoEffectTick(&first, {&cell, ELifetimes::kForever}, 5, 1); },
         [&] { return new HoEffectTick(&second, {&cell, ELifetimes::kForever}, 9, 1); }, true},
        {"ticks on two cells", [&] { return new HoEffectTick(&first, {&cell, ELifetimes::kForever}, 5, 1); },
         [&] { return new HoEffectTick(&first, {&other, ELifetimes::kForever}, 9, 1); }, false},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        HoEffect* older = row.older();
        HoEffect* newer = row.newer();
        newer->cancelSame(older);
        EXPECT_EQ(older->finished, row.cancels);
        EXPECT_FALSE(newer->finished);
        delete older;
        delete newer;
    }

    // The cancelled move reports its end in the next step; the newer one goes on.
    HoEffectMove* older = add(new HoEffectMove(0, &first, 100, 0, 1));
    const std::string olderFinish = finishOf(older);
    updates(1);
    HoEffectMove* newer = new HoEffectMove(0, &first, 0, 100, 1);
    newer->cancelSame(older);
    add(newer);
    events.clear();
    updates(1);
    EXPECT_EQ(events, (std::vector<std::string>{olderFinish, "step " + std::to_string(newer->id)}));
    EXPECT_EQ(first.effects.count(), 1);
    EXPECT_EQ(first.effects.at(0), newer);
}

TEST_F(EffectScene, CallbacksMayRemoveEffectsOrUnloadTheElementWhileTheListIsWalked) {
    // A finish callback that removes every effect of its element, itself included.
    const std::string quickFinish = finishOf(add(new HoEffectMove(0, &first, 1, 1, 0)));
    const std::string turningStep = "step " + std::to_string(add(new HoEffectRotate(&first, 90, 1))->id);
    duringFinish = [&](HoEffect* effect) {
        for (int i = effect->element->effects.count() - 1; i >= 0; --i)
            effect->element->effects.remove(effect->element->effects.at(i));
        effect->element->effects.remove(effect);
        // An effect started by the callback steps in the same walk.
        effect->element->effects.append(new HoEffectRotate(effect->element, 10, 0.5f));
    };
    updates(2);
    EXPECT_EQ(events, (std::vector<std::string>{turningStep, quickFinish}));
    ASSERT_EQ(first.effects.count(), 1);
    HoEffect* started = first.effects.at(0);
    EXPECT_NE(started, nullptr);
    updates(1);
    EXPECT_EQ(started->stepCount, 2u);

    // A finish callback that unloads the element: every effect goes, without callbacks; an
    // effect of another element keeps stepping.
    events.clear();
    duringFinish = [&](HoEffect* effect) { effect->element->unloadResources(); };
    const std::string endingFinish = finishOf(add(new HoEffectMove(0, &second, 1, 1, 0)));
    add(new HoEffectRotate(&second, 90, 1));
    add(new HoEffectRotate(&second, 90, 1));
    HoEffectRotate* elsewhere = add(new HoEffectRotate(&first, 5, 1), false);
    updates(2);
    EXPECT_EQ(events.back(), endingFinish);
    EXPECT_EQ(second.effects.count(), 0);
    updates(1);
    EXPECT_EQ(events.back(), endingFinish);
    EXPECT_TRUE(first.effects.contains(elsewhere));
    EXPECT_EQ(elsewhere->stepCount, 3u);

    // A step callback that removes its own effect: no step after that, no finish.
    events.clear();
    HoEffectRotate* selfRemoving = add(new HoEffectRotate(&second, 90, 1));
    selfRemoving->onStep.setNative([](HoEffect* effect) {
        events.push_back("removing");
        effect->element->effects.remove(effect);
    });
    updates(3);
    EXPECT_EQ(events, (std::vector<std::string>{"removing"}));
    EXPECT_EQ(second.effects.count(), 0);
}

namespace {

// A scene kind that watches its effects through one of its own operations (form 4).
class WatchingScene : public HoScene {
public:
    using HoScene::HoScene;
    void effectDone(HoEffect* effect) { done.push_back(effect->id); }
    std::vector<uint32_t> done;
};

} // namespace

TEST(HoEffectCallback, ASceneOperationRunsOnTheElementsScene) {
    buildTrigTables();
    WatchingScene scene(nullptr);
    ESceneElement& element = addElement(scene, "lamp");
    auto* move = new HoEffectMove(0, &element, 1, 1, 0);
    move->onFinish.setSceneOperation(static_cast<HoEffectCallback::SceneOperation>(&WatchingScene::effectDone));
    const uint32_t id = move->id;
    element.effects.append(move);
    element.updateEffects();
    element.updateEffects();
    EXPECT_EQ(scene.done, (std::vector<uint32_t>{id}));
}

TEST_F(EffectScene, EffectsHaveRisingIdsAndDieWithTheScene) {
    HoEffectRotate* a = add(new HoEffectRotate(&first, 10, 1));
    HoEffectRotate* b = add(new HoEffectRotate(&second, 10, 1));
    EXPECT_EQ(b->id, a->id + 1);
    // Clearing the scene deletes them without callbacks (ASan checks the rest).
    scene.clear();
    EXPECT_TRUE(events.empty());
}
