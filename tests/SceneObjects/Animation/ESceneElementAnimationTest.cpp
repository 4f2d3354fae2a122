/*
 * Checks how key tracks write values into an element's cells, and how frame runs, loops, sorting
 * and the dirty flag behave around them. The fixture supplies a fake host that counts activity and
 * a scene that records the closures it ran or discarded, so the tests compare these records
 * instead of running scripts. Time is the element's currentTime, which a test sets directly or
 * moves with advanceFrame; a track writes its cell only when applied or when the scene updates its
 * animations.
 */
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/ESceneLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Made-up addresses that serve only as identities: closure(1) is 0x2001. They point at no object
// and must never be followed.
HoScriptClosure* closure(int n) {
    return reinterpret_cast<HoScriptClosure*>(static_cast<uintptr_t>(0x2000 + n));
}

class Tracks : public ::testing::Test {
protected:
    FakeSceneHost host;
    // Declared after the host because it takes the host's address.
    RecordingScene scene{&host};

    // The track comes from the scene's pool, and init gets the number of keys before the first is
    // added. The element's animation length is raised to the largest frame and never lowered, so
    // it covers all tracks made for that element.
    ESceneElementProperty& track(ESceneElement& element, EValue& cell, std::vector<std::pair<int, float>> keys) {
        ESceneElementProperty* made = scene.pools().tracks.allocate();
        made->init(&element, int32_t(keys.size()), &cell);
        for (auto [frame, value] : keys) {
            made->addKey(frame, value);
            element.animationLength = std::max(element.animationLength, frame);
        }
        return *made;
    }
};

TEST_F(Tracks, EvaluationTable) {
    ESceneElement& element = addElement(scene, "moving");
    struct Case {
        std::vector<std::pair<int, float>> keys;
        bool angle;
        float time;
        float expected;
    };
    // For time 250 the period of 100 leaves 50, halfway from 10 to 20. Angles take the short way:
    // from 350 to 10 the target becomes 370, and halfway is 360. The keys at plus and minus
    // 2000000000 lie 4000000000 apart, so their distance must not be computed in 32 bits.
    const Case cases[] = {
        {{{0, 10}, {100, 20}}, false, 50, 15},
        {{{0, 10}, {100, 20}}, false, 250, 15},      // loops with the last key's period
        {{{0, 10}, {100, 20}}, false, -5, 10},       // before the first key
        {{{0, 4}}, false, 70, 4},                    // one key
        {{{-20, 1}, {0, 3}}, false, 40, 3},          // last key at 0 holds
        {{{0, 350}, {100, 10}}, true, 50, 360},      // through 0, not 180
        {{{0, 10}, {100, 730}}, true, 50, 730},      // k = 720 added to 10
        {{{0, 5}, {10, 6}, {10, 9}}, false, 10, 9}, // two keys on one frame
        {{{-2000000000, 0}, {2000000000, 8}}, false, 0, 4}, // keys further apart than an int holds
        {{{-2000000000, 0}, {2000000000, 90}}, true, 0, 45},
    };
    for (const Case& c : cases) {
        ESceneElementProperty& t = track(element, c.angle ? element.angle : element.x, c.keys);
        element.currentTime = c.time;
        t.apply();
        EValue& cell = c.angle ? element.angle : element.x;
        EXPECT_TRUE(std::isfinite(cell.number()));
        EXPECT_NEAR(cell.number(), c.expected, 1e-4) << c.time;
    }
    ESceneElementProperty empty;
    empty.init(&element, 0, &element.y);
    // Starts from 8 to show that a track without keys writes 0 instead of leaving the cell alone.
    element.y.setNumber(8);
    empty.apply();
    EXPECT_EQ(element.y.number(), 0);
    // 10 to 350 is more than half a turn, so 10 becomes 370 and the middle is 360.
    EXPECT_NEAR(interpolateAngle(0, 100, 10, 350, 50), 0 + 360, 1e-4);
    EXPECT_EQ(interpolateAngle(5, 5, 1, 2, 5), 2) << "equal frames give the second value";
}

TEST_F(Tracks, RelocatableCopyIsRelativeInXAndY) {
    ESceneElement& source = addElement(scene, "source");
    ESceneElementProperty& xTrack = track(source, source.x, {{0, 100}, {10, 120}});
    EElementAnimation copy(xTrack);
    ESceneElement& other = addElement(scene, "other");
    other.currentTime = 5;
    copy.apply(other);
    // At frame 5 the source track gives 110; less its first key of 100, that leaves an offset of
    // 10.
    EXPECT_FLOAT_EQ(other.x.number(), 10);
}

TEST_F(Tracks, FrameAnimationCompletes) {
    ESceneElement& element = addElement(scene, "animated");
    element.animateFrames(1, 0, -200, false, closure(1));
    int steps = 0;
    // The limit of 1000 keeps a run that never completes from hanging the test.
    while (scene.ran.empty() && steps < 1000) {
        element.advanceFrame();
        ++steps;
    }
    EXPECT_EQ(steps, 200);
    EXPECT_EQ(element.currentTime, -200);
    EXPECT_EQ(host.activity, 1);

    element.animateFrames(1, 0, 0, true, closure(2));
    element.advanceFrame();
    EXPECT_EQ(scene.ran.back(), closure(2)) << "a run from frame 0 completes after one step";
    element.advanceFrame();
    element.advanceFrame();
    EXPECT_EQ(element.currentTime, 3) << "while its time keeps growing";
    // The closure ran once, although the element was advanced further.
    EXPECT_EQ(scene.ran.size(), 2u);
    EXPECT_EQ(host.activity, 1) << "fx runs count nothing";

    element.animateFrames(0, -10, -5, false, closure(3));
    // A speed of 0 is raised to 0.01, since a run that stands still would never complete.
    EXPECT_FLOAT_EQ(element.animateSpeed, 0.01f);
    element.animateFrames(1, -10, -5, false, closure(4));
    // Starting a new run over an unfinished one discards the waiting closure without running it.
    EXPECT_EQ(scene.discarded.back(), closure(3));
}

TEST_F(Tracks, AfterAnimateFiresOnTheFirstLoopCrossing) {
    ESceneElement& element = addElement(scene, "looping");
    element.animationLength = 50;
    element.currentTime = 10;
    element.afterAnimatePending = true;
    element.afterAnimateClosure = closure(7);
    int fired = 0;
    // Time starts at 10, so step 40 reaches 50. The second crossing would be at step 90, within
    // the 120 steps, and must not fire again.
    for (int step = 1; step <= 120; ++step) {
        size_t before = scene.ran.size();
        element.advanceFrame();
        if (scene.ran.size() > before) {
            ++fired;
            EXPECT_EQ(step, 40) << "time 49 -> 50";
        }
    }
    EXPECT_EQ(fired, 1);
}

TEST_F(Tracks, SortsKeepEqualKeysInOrder) {
    ESceneElement& a = addElement(scene, "a");
    ESceneElement& b = addElement(scene, "b");
    ESceneElement& c = addElement(scene, "c");
    ESceneElement& d = addElement(scene, "d");
    a.absoluteZ = 5;
    b.absoluteZ = 1;
    c.absoluteZ = 5;
    d.absoluteZ = 1;
    scene.sortByZ();
    // Equal depths keep the order in which the elements were added: b before d, a before c.
    const ESceneElement* expected[] = {&b, &d, &a, &c};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene.elements()[i], expected[i]) << i;
    a.baseWidth = a.baseHeight = 1;
    b.baseWidth = 2;
    b.baseHeight = 2;
    c.baseWidth = c.baseHeight = 1;
    // Sizes grow from a and c, equal at 1 x 1, to b at 2 x 2. d keeps its initial size and comes
    // first; a stays ahead of c as the depth sort left them.
    scene.sortBySize();
    EXPECT_EQ(scene.elements()[0], &d);
    EXPECT_EQ(scene.elements()[1], &a);
    EXPECT_EQ(scene.elements()[2], &c);
    EXPECT_EQ(scene.elements()[3], &b);
}

TEST_F(Tracks, UpdateAnimationsEvaluatesDirtyElementsOnly) {
    // A K line holds a frame and a value, so x runs from 0 at frame 0 to 50 at frame 100.
    scene.loadStream(ESceneLoader::convert("O tracked\nX 2\nK 0 0\nK 100 50\n"), "data/scenes/test");
    scene.setupBackdrop();
    ESceneElement* element = scene.findElement("tracked");
    ASSERT_NE(element, nullptr);
    scene.updateAllAnimations();
    EXPECT_EQ(element->x.number(), 0);
    element->currentTime = 50;
    // Cleared by hand, because writing currentTime directly must not count as a change here.
    element->dirty = false;
    scene.updateAnimations(true);
    EXPECT_EQ(element->x.number(), 0) << "clean elements wait";
    element->dirty = true;
    scene.updateAnimations(true);
    EXPECT_FLOAT_EQ(element->x.number(), 25);
    // An update also carries the new value into the transform and then clears the flag, so the
    // element waits until it is marked again.
    EXPECT_FLOAT_EQ(element->transform.x.number(), 25);
    EXPECT_FALSE(element->dirty);
}

} // namespace
