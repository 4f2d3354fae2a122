/*
 * Checks what changes in an element from frame to frame: its place relative to a parent, fades,
 * alpha, highlight, hover sound, typed text and video. The tests set fields, call tick or update
 * by hand and compare the results with worked numbers. For a fade, tick moves the counter and
 * update turns it into alpha, so a frame needs both, in that order. The fake host and the
 * recording scene keep counts, closures and calls, which show what an element reported and when.
 */
#include "Core/App/HoTrig.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

HoScriptClosure* closure(int n) {
    // Makes distinct non-null pointers that are only compared, as closure(1) against closure(2).
    // There is no object behind them, so nothing may read through one.
    return reinterpret_cast<HoScriptClosure*>(static_cast<uintptr_t>(0x1000 + n));
}

class ElementUpdate : public ::testing::Test {
protected:
    // The tables are built before each test, because the transforms and fades below rest on sines
    // and cosines.
    ElementUpdate() { buildTrigTables(); }
    FakeSceneHost host;
    // Takes the address of host, so it is declared after it.
    RecordingScene scene{&host};

    ESceneElement& make(const char* name) { return addElement(scene, name); }
};

TEST_F(ElementUpdate, TransformTable) {
    ESceneElement& parent = make("parent");
    parent.x.setNumber(100);
    parent.y.setNumber(100);
    // The children below start from the parent's computed transform, so the parent has to be
    // updated first, and again after each change to its angle or scale.
    parent.updateTransform();

    ESceneElement& relative = make("relative");
    relative.parent = &parent;
    relative.x.setNumber(10);
    relative.y.setNumber(10);
    relative.updateTransform();
    EXPECT_FLOAT_EQ(relative.transform.x.number(), 110);
    // A relative y counts against the parent's: 100 - 10 = 90, while x adds up to 110.
    EXPECT_FLOAT_EQ(relative.transform.y.number(), 90);

    ESceneElement& absolute = make("absolute");
    absolute.parent = &parent;
    // With the flags off, x and y are taken as they stand, although the element still has a
    // parent.
    for (uint8_t& flag : absolute.inherit)
        flag = 0;
    absolute.x.setNumber(110);
    absolute.y.setNumber(120);
    absolute.updateTransform();
    EXPECT_FLOAT_EQ(absolute.transform.x.number(), 110);
    EXPECT_FLOAT_EQ(absolute.transform.y.number(), 120);

    // A parent turned 90 degrees: (cos, sin) = (0, 1). Relative (10, 0): hx = 0, hy = -10.
    parent.angle.setNumber(90);
    parent.sx.setNumber(2);
    parent.updateTransform();
    relative.y.setNumber(0);
    relative.angle.setNumber(5);
    relative.baseWidth = 4;
    relative.updateTransform();
    EXPECT_NEAR(relative.transform.x.number(), 100 + 0, 1e-3);
    EXPECT_NEAR(relative.transform.y.number(), 100 - 20, 1e-3) << "offset scaled by the parent (2 x 10)";
    EXPECT_NEAR(relative.transform.angle.number(), 95, 1e-3);
    // The base width of 4 is multiplied by the parent's sx of 2.
    EXPECT_NEAR(relative.transform.width.number(), 8, 1e-3);
    // Mixed flags: x relative, y not. bx = 2 x 10 = 20, by = 1 x 120 - 100 = 20 (relative rule):
    // hx = 0 x 20 - 1 x 20 = -20, hy = -(1 x 20 + 0 x 20) = -20.
    absolute.inherit[kInheritX] = 1;
    absolute.x.setNumber(10);
    absolute.updateTransform();
    EXPECT_NEAR(absolute.transform.x.number(), 80, 1e-3);
    EXPECT_NEAR(absolute.transform.y.number(), 80, 1e-3);

    // Children of a flipped anchor turn by the negated angle and subtract the vertical offset.
    parent.childrenFlipped = true;
    relative.updateTransform(); // bx = 20, by = 0, e = -90: hx = 0, hy = -(-1 x 20) = 20
    EXPECT_NEAR(relative.transform.x.number(), 100, 1e-3);
    // The offset is 20 and is subtracted: 100 - 20 = 80. This equals the unflipped result, because
    // the negated angle and the subtraction cancel out for this child.
    EXPECT_NEAR(relative.transform.y.number(), 80, 1e-3);

    ESceneElement& forced = make("forced");
    forced.forcedPosition = true;
    forced.forcedX = 7;
    forced.forcedY = 8;
    forced.updateTransform();
    // The forced place is written back into the element's own x, not just into the transform.
    EXPECT_EQ(forced.x.number(), 7);
    EXPECT_EQ(forced.transform.y.number(), 8);
}

TEST_F(ElementUpdate, HideFollowsTheCosineAndHandsTheClosureOverAtTheEnd) {
    ESceneElement& element = make("fading");
    element.a.setNumber(0.8f);
    element.setVisible(false, 50, false, closure(1));
    for (int t = 1; t <= 50; ++t) {
        element.tick();
        element.update();
        if (t == 10 || t == 25) {
            // The curve is scaled by the element's own alpha. At step 25 the cosine is 0, so alpha
            // is 0.5 x 0.8 = 0.4; at step 10 it is about 0.905 x 0.8 = 0.72.
            float expected = (std::cos(3.14159265f * float(t) / 50) + 1) / 2 * 0.8f;
            EXPECT_NEAR(element.alpha.number(), expected, 1e-5) << t;
        }
        if (t < 50) {
            // The element stays visible until the last step, or the fade could not be seen. The
            // closure waits for the same moment.
            EXPECT_TRUE(element.visible) << t;
            EXPECT_TRUE(scene.ran.empty()) << t;
        }
    }
    EXPECT_FALSE(element.visible);
    EXPECT_EQ(element.alpha.number(), 0);
    ASSERT_EQ(scene.ran.size(), 1u);
    EXPECT_EQ(scene.ran[0], closure(1));
    EXPECT_EQ(host.activity, 49) << "each step of a non-fx fade but the last";
}

TEST_F(ElementUpdate, ShowAtOnceAndInterruptedFades) {
    ESceneElement& element = make("shown");
    element.visible = false;
    // A length of 0 needs no tick: the next update shows the element and runs the closure.
    element.setVisible(true, 0, false, closure(2));
    element.update();
    EXPECT_TRUE(element.visible);
    EXPECT_EQ(element.alpha.number(), 1);
    ASSERT_EQ(scene.ran.size(), 1u);

    ESceneElement& plain = make("plain");
    plain.visible = false;
    plain.setVisible(true, 40, false, nullptr);
    for (int i = 0; i < 10; ++i)
        plain.tick();
    plain.setVisible(false, 20, false, nullptr);
    // The share already done carries over to the new length: 10 of 40 steps is a quarter, and a
    // quarter of 20 is 5.
    EXPECT_EQ(plain.fadeCounter, 5);
    EXPECT_EQ(plain.fadeLength, 20);

    ESceneElement& blocks = make("blocks");
    blocks.visible = false;
    // Same timing as plain, but with a closure. Here the running show is finished at once so that
    // its closure still runs, and the hide starts from 0.
    blocks.setVisible(true, 40, false, closure(3));
    for (int i = 0; i < 10; ++i)
        blocks.tick();
    blocks.setVisible(false, 20, false, closure(4));
    EXPECT_EQ(scene.ran.back(), closure(3)) << "the show ends at once";
    EXPECT_EQ(blocks.fadeCounter, 0);
    EXPECT_EQ(blocks.fadeLength, 20);
    EXPECT_TRUE(blocks.visible);
    EXPECT_EQ(blocks.fadeClosure, closure(4));

    // A closure still stored when a new one comes is dropped without running.
    blocks.fadeCounter = blocks.fadeLength = 0;
    blocks.setVisible(false, 10, true, closure(5));
    EXPECT_EQ(scene.discarded.back(), closure(4));
}

TEST_F(ElementUpdate, CustomAlphaMultipliesAfterTheFade) {
    ESceneElement& element = make("blend");
    element.customAlpha = 0.5f;
    element.a.setNumber(0.6f);
    element.update();
    // No fade is running, so this is simply 0.6 x 0.5.
    EXPECT_FLOAT_EQ(element.alpha.number(), 0.3f);
}

TEST_F(ElementUpdate, ActivityHighlightAndHoverLevel) {
    ESceneElement& running = make("running");
    running.animating = true;
    running.tick();
    EXPECT_EQ(host.activity, 1);
    running.animationFx = true;
    running.tick();
    // The count only adds up, so an unchanged 1 means that this tick added nothing.
    EXPECT_EQ(host.activity, 1);
    running.active.setNumber(0);
    // Turned off again so that being inactive is the one remaining reason for not counting.
    running.animationFx = false;
    running.tick();
    EXPECT_EQ(host.activity, 1) << "inactive elements count nothing";

    ESceneElement& lit = make("lit");
    HoSceneImage image;
    lit.renderable = &image;
    host.hover = &lit;
    lit.update();
    EXPECT_FLOAT_EQ(lit.highlightLevel, 0.05f);
    host.busy = true;
    lit.update();
    // The mouse is still over the element here; the busy script alone stops the level from rising
    // to 0.1.
    EXPECT_FLOAT_EQ(lit.highlightLevel, 0.05f) << "held while the script is busy";
    host.busy = false;
    host.hover = nullptr;
    lit.update();
    EXPECT_FLOAT_EQ(lit.highlightLevel, 0);
    // image is a local of this test, so the element lets go of it before it is destroyed.
    lit.renderable = nullptr;

    lit.hoverTargetLevel = 1;
    lit.updateHoverSound();
    lit.updateHoverSound();
    // Rises by 0.01 for each call towards the target of 1.
    EXPECT_FLOAT_EQ(lit.hoverLevel, 0.02f);
    lit.resetHover();
    lit.updateHoverSound();
    // Falls at half the rate at which it rose: 0.02 - 0.005.
    EXPECT_FLOAT_EQ(lit.hoverLevel, 0.015f);
    lit.hoverLevel = 0.5f;
    lit.hoverVolume = 0.8f;
    EXPECT_FLOAT_EQ(lit.hoverSoundVolume(), 0.4f);
    host.current = &scene;
    host.fade = 0.25f;
    // Once the scene is the host's current one, its fade lowers the volume too: 0.5 x 0.8 x (1 -
    // 0.25) = 0.3.
    EXPECT_FLOAT_EQ(lit.hoverSoundVolume(), 0.3f);
}

TEST_F(ElementUpdate, TypingGrowsTheShownCharacters) {
    ESceneElement& text = make("typed");
    // Starts from 0 because a new element holds -1 here. The count keeps its fraction between
    // updates: 0, 0.5, 1.
    text.charsCount.setNumber(0);
    text.charsSpeed.setNumber(0.5f);
    text.update();
    text.update();
    EXPECT_FLOAT_EQ(text.charsCount.number(), 1);
}

} // namespace

#include "Core/Media/HoVideo.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Video/KVideoClip.h"
#include "Platform/Video/KVideoManager.h"
#include "support/ArchiveMaker.h"
#include "support/VideoFrames.h"

namespace {

TEST(ElementVideo, PlaysWhileActiveAndReportsItsEndOnce) {
    testsupport::GameFolder game;
    game.write("data/movies/clip.ogv", testsupport::readFile(testsupport::videoFixture("colours.ogv")));
    KVideoManager videos;
    // The manager is shared through a static, so it has to be set before the clip is loaded.
    HoVideo::setVideoManager(&videos);
    {
        auto resources = std::make_unique<HoResourceManager>(nullptr);
        HoVideo* video = resources->getVideo("data/movies/clip.ogv");
        // Paired with the release at the end of the block, which comes before resources is
        // destroyed.
        resources->addRef(video);
        ASSERT_NE(video->clip, nullptr);

        FakeSceneHost host;
        RecordingScene scene(&host);
        ESceneElement& element = addElement(scene, "movie:clip.ogv");
        element.video = video;
        element.play.setNumber(1);
        element.tick();
        EXPECT_TRUE(video->isPlaying());

        // Steps of 0.01 s for the whole clip and one second more: a clip of 2 s gives 300. The
        // extra second would reveal an end reported twice.
        int steps = int(video->clip->duration() * 100) + 100;
        for (int i = 0; i < steps; ++i) {
            // The manager advances the clip first, then the element's tick gets to see the new
            // position.
            videos.update(0.01);
            element.tick();
        }
        ASSERT_EQ(scene.calls.size(), 1u);
        EXPECT_EQ(scene.calls[0], "video_finished");

        // Inactive: the clip pauses; invisible: it stops and the element turns inactive.
        video->play();
        element.active.setNumber(0);
        element.tick();
        EXPECT_FALSE(video->isPlaying());
        // Set back to 1 so that the 0 found below can only come from the tick on an invisible
        // element.
        element.active.setNumber(1);
        element.visible = false;
        element.tick();
        EXPECT_EQ(element.active.number(), 0);
        resources->release(video);
    }
    // videos is about to be destroyed, and the static pointer must not outlive it into later
    // tests.
    HoVideo::setVideoManager(nullptr);
}

} // namespace
