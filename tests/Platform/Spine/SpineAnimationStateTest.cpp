/*
 * Plays the arm fixture's animations through an AnimationState and checks two results: the bone
 * rotations after posing and the sequence of events the listener hears. The fixture class builds
 * the chain from skeleton data to state, and its listener copies what it hears into heard. Tests
 * start or queue animations, advance time with run, then read the bones or heard. Bone values
 * change only when the state is applied, so a test that calls update directly can judge events but
 * not poses.
 */
#include "Platform/Spine/Animation.h"
#include "Platform/Spine/AnimationState.h"
#include "Platform/Spine/Skeleton.h"
#include "Platform/Spine/SkeletonJson.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace spine;

namespace {

struct Heard {
    EventType type;
    std::string animation;
    int loopCount;
    int intValue;
    float floatValue;
    std::string stringValue;
};

// The arm fixture without its atlas, a skeleton, a state and everything its listener hears.
class SpineAnimationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkeletonJson reader;
        data = reader.readSkeletonData(testsupport::readFile("fixtures/spine/arm.json"));
        // A fatal failure here leaves SetUp before data is dereferenced, and GoogleTest then skips
        // the test body.
        ASSERT_TRUE(data) << reader.error();
        skeleton = std::make_unique<Skeleton>(*data);
        stateData = std::make_unique<AnimationStateData>(*data);
        state = std::make_unique<AnimationState>(*stateData);
        state->setListener([this](AnimationState& s, int track, EventType type, const Event* event, int loopCount) {
            const TrackEntry* entry = s.getCurrent(track);
            // The track may have no current entry, in which case the name stays empty. Event
            // values are copied out, so heard does not depend on the lifetime of the event.
            Heard h{type, entry ? entry->animation().name() : "", loopCount, 0, 0, ""};
            if (event) {
                h.intValue = event->intValue;
                h.floatValue = event->floatValue;
                h.stringValue = event->stringValue;
            }
            heard.push_back(h);
        });
    }

    // Steps of 0.01 s, posing after each as the engine does.
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest step count: 0.03 s gives about 3.5, cut to 3, where
        // plain truncation could lose a step to float error.
        for (int i = 0, n = static_cast<int>(seconds * 100 + 0.5f); i < n; ++i) {
            state->update(0.01f);
            state->apply(*skeleton);
        }
    }

    std::vector<EventType> types() const {
        std::vector<EventType> out;
        for (const Heard& h : heard)
            out.push_back(h.type);
        return out;
    }

    float upperRotation() const { return skeleton->findBone("upper")->rotation; }

    // Members are destroyed in reverse order, so data goes last, after the objects built from it.
    // Keep this order.
    std::unique_ptr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
    std::vector<Heard> heard;
};

} // namespace

TEST_F(SpineAnimationStateTest, mixBlendsRotationLinearly) {
    stateData->setMix("raise", "drop", 0.2f);
    EXPECT_FALSE(stateData->setMix("raise", "nonexistent", 0.2f));
    state->setAnimation(0, "raise", true);
    run(0.1f);
    EXPECT_NEAR(upperRotation(), 30, 1e-4f);
    state->setAnimation(0, "drop", true);
    // From 30 to 90 degrees over 0.2 s.
    for (float expected : {39.0f, 48.0f, 57.0f, 66.0f, 75.0f, 84.0f}) {
        // After three steps the mix stands at 0.03 / 0.2 = 0.15, and 30 + 0.15 * 60 = 39. Six
        // rounds reach 0.18 s, and the 0.02 s below finish the mix.
        run(0.03f);
        EXPECT_NEAR(upperRotation(), expected, 0.05f);
    }
    run(0.02f);
    EXPECT_NEAR(upperRotation(), 90, 1e-3f);
    run(0.05f);
    EXPECT_EQ(state->getCurrent(0)->mixingFrom(), nullptr);

    // Pairs without a mix of their own take the default mix: at first none, then 0.1 s.
    state->setAnimation(0, "raise", true);
    run(0.01f);
    EXPECT_NEAR(upperRotation(), 30, 1e-3f);
    state->setAnimation(0, "drop", true);
    // Longer than the 0.2 s mix from raise to drop, so the next mix starts from a full 90 degrees.
    run(0.3f);
    stateData->defaultMix = 0.1f;
    state->setAnimation(0, "raise", false);
    // Halfway through the 0.1 s default mix, the rotation lies midway between 90 and 30.
    run(0.05f);
    EXPECT_NEAR(upperRotation(), 60, 0.05f);
}

TEST_F(SpineAnimationStateTest, mixingOutReturnsWhatOnlyTheOldAnimationKeyedToSetup) {
    stateData->defaultMix = 0.2f;
    state->setAnimation(0, "bend", false);
    run(1.0f);
    EXPECT_NEAR(skeleton->findBone("lower")->rotation, 90, 1e-3f);
    state->setAnimation(0, "raise", true);
    run(0.1f);
    // Half of the mix has passed: raise does not key the lower bone, so it is halfway from 90 back
    // to its setup angle of 0, while the upper bone is halfway to 30.
    EXPECT_NEAR(skeleton->findBone("lower")->rotation, 45, 0.05f);
    EXPECT_NEAR(upperRotation(), 15, 0.05f);
    run(0.2f);
    EXPECT_NEAR(skeleton->findBone("lower")->rotation, 0, 1e-3f);
}

TEST_F(SpineAnimationStateTest, queuedNonLoopingEntryCompletesThenEnds) {
    state->setAnimation(0, "bend", false);
    // With a delay of 0 the queued entry waits for bend to finish, which happens between the
    // checks at 0.5 s and 1.1 s.
    state->addAnimation(0, data->findAnimation("hold"), false, 0);
    run(0.5f);
    EXPECT_EQ(state->getCurrent(0)->animation().name(), "bend");
    run(0.6f);
    EXPECT_EQ(state->getCurrent(0)->animation().name(), "hold");
    run(1.0f);
    run(1.0f);
    ASSERT_EQ(types(), (std::vector<EventType>{EventType::Start, EventType::Complete, EventType::End, EventType::Start,
                                               EventType::Complete, EventType::End}));
    EXPECT_EQ(heard[1].loopCount, 1);
    // A finished entry holds its last pose and ends only once.
    EXPECT_NEAR(skeleton->findBone("lower")->rotation, 90, 1e-3f);

    // Replacing a playing animation ends it; clearing the track ends the new one.
    heard.clear();
    // No update runs between these calls, so the four events come from the calls themselves. The
    // first is a Start with no End before it, because hold has already ended.
    state->setAnimation(0, "wave", true);
    state->setAnimation(0, "bend", true);
    state->clearTrack(0);
    EXPECT_EQ(types(), (std::vector<EventType>{EventType::Start, EventType::End, EventType::Start, EventType::End}));
    EXPECT_EQ(state->getCurrent(0), nullptr);
}

TEST_F(SpineAnimationStateTest, loopsCompleteAndFireTheirEventOncePerPass) {
    state->setAnimation(0, "wave", true);
    // The extra 0.2 s keeps the third pass end clear of rounding error in the summed steps.
    run(3.2f); // passes end at 1, 2 and 3 s; the event is keyed at 0.5 s
    std::vector<Heard> events, completes;
    for (const Heard& h : heard) {
        if (h.type == EventType::Event)
            events.push_back(h);
        if (h.type == EventType::Complete)
            completes.push_back(h);
    }
    ASSERT_EQ(events.size(), 3u);
    for (const Heard& e : events) {
        EXPECT_EQ(e.intValue, 7);
        EXPECT_FLOAT_EQ(e.floatValue, 1.5f);
        EXPECT_EQ(e.stringValue, "boom");
    }
    ASSERT_EQ(completes.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(completes[static_cast<size_t>(i)].loopCount, i + 1);

    // A big step still walks every pass; time scale slows everything.
    heard.clear();
    // One step from 3.2 s to 5.2 s crosses the event at 3.5 s and at 4.5 s, hence two.
    state->update(2.0f);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const Heard& h) { return h.type == EventType::Event; }), 2);
    heard.clear();
    state->timeScale = 0.5f;
    // Rewinding makes the count independent of earlier passes: 1.2 s at half speed reaches 0.6 s,
    // just past the event at 0.5 s.
    state->getCurrent(0)->setTrackTime(0);
    run(1.2f);
    EXPECT_NEAR(state->getCurrent(0)->trackTime(), 0.6f, 1e-4f);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const Heard& h) { return h.type == EventType::Event; }), 1);
}

TEST_F(SpineAnimationStateTest, listenerMayStartAnimationsOrDestroyTheState) {
    // This replaces the recording listener, so heard stays empty here. It starts an animation
    // while update is still running, which the state has to survive.
    state->setListener([](AnimationState& s, int, EventType type, const Event*, int) {
        if (type == EventType::Complete)
            s.setAnimation(0, "raise", true);
    });
    state->setAnimation(0, "bend", false);
    run(1.5f);
    EXPECT_EQ(state->getCurrent(0)->animation().name(), "raise");
    EXPECT_NEAR(upperRotation(), 30, 1e-3f);

    state->setListener([this](AnimationState&, int, EventType type, const Event*, int) {
        if (type == EventType::Event)
            state.reset();
    });
    state->setAnimation(0, "wave", true);
    // The listener destroys the state inside update, so the pointer is tested before each step.
    // run cannot be used, as it would call apply on the null pointer right after that update. The
    // event at 0.5 s falls well within the 100 steps.
    for (int i = 0; i < 100 && state; ++i)
        state->update(0.01f);
    EXPECT_FALSE(state);
}
