/*
 * Runs effects that change how an element's picture is drawn, and checks the resulting pixels,
 * scales, alphas and element counts. Elements get solid-colour pictures written in SetUp, so an
 * expected pixel follows from simple arithmetic. An effect appended to an element is stepped by
 * updateEffects and deleted by it after it ends, while one held in a unique_ptr stays with the
 * test. Pixel checks go through draw, which shows a single element on black, so an update has to
 * come before it for a change to be seen.
 */
#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Renderables/PictureRoomFixture.h"
#include "SceneObjects/Effects/Drawn/HoEffectBrushCpu.h"
#include "SceneObjects/Effects/Drawn/HoEffectChangePage.h"
#include "SceneObjects/Effects/Drawn/HoEffectGhost.h"
#include "SceneObjects/Effects/Drawn/HoEffectGradient.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Compares addresses only and never follows the pointer, so it can also be asked about an element
// that has already left the scene.
bool listed(const EArray<ESceneElement*, 0>& list, const ESceneElement* element) {
    for (int i = 0; i < list.count(); ++i)
        if (list[i] == element)
            return true;
    return false;
}

// A scene of pictures drawn into the test window (one unit, one pixel).
class PictureEffects : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buildTrigTables();
        room_ = std::make_unique<PictureRoom>();
        PictureRoom::writePicture("white.png", 64, 64, solidPixels(64, 64, 0xFFFFFFFFu));
        PictureRoom::writePicture("red.png", 64, 64, solidPixels(64, 64, 0xFFFF0000u));
        PictureRoom::writePicture("blue.png", 64, 64, solidPixels(64, 64, 0xFF0000FFu));
        // Alpha 0x64 is 100, less than the brush's 0x80 or 128, which lets a test cut away more
        // than there is.
        PictureRoom::writePicture("faint.png", 64, 64, solidPixels(64, 64, 0x64FFFFFFu));
        PictureRoom::writePicture("brush.png", 16, 16, solidPixels(16, 16, 0x80FFFFFFu));
    }
    void TearDown() override {
        // The reverse of SetUp: the room goes while everything RenderTest prepared is still there.
        room_.reset();
        RenderTest::TearDown();
    }

    ESceneElement& element(const char* name, const char* picture, float x = 0, float y = 0, float w = 64,
                           float h = 64) {
        return room_->element(name, picture, x, y, w, h);
    }

    // Draws only the element it is given, so the brush and the front and back pages never cover
    // the result. The flush has to come before the frame is read, or quads still waiting in the
    // batch would be missing from it.
    std::vector<uint32_t> draw(ESceneElement& e) {
        clear(0, 0, 0);
        e.draw(1, false, 0);
        HoQuadBatch::instance().flushBatch();
        return frame();
    }
    // Rows are 64 pixels wide and the top one comes first: (40, 32) is index 32 x 64 + 40 = 2088.
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y * 64 + x)]; }

    std::unique_ptr<PictureRoom> room_;
};

} // namespace

TEST_F(PictureEffects, aGhostScalesAndFadesTheElementAndItsTwoCopies) {
    struct Expect {
        // Counted from the start of the effect, not from the previous row.
        int steps;
        // The forced scales of the element, its first copy and its second copy, then the element's
        // alpha and the alpha both copies share. Halfway through appearing, the element has grown
        // from 0.5 to 0.75, while the copies have shrunk from 2 to 1.5 and from 1.1 to 1.05.
        float scale, first, second, a, copiesA;
    };
    struct Case {
        int mode;
        Expect at[3];
    };
    // One second: 100 steps; the last one ends the effect and gives the element its scale back.
    const Case cases[] = {
        {HoEffectGhost::kAppear, {{0, 0.5f, 2, 1.1f, 0, 0}, {50, 0.75f, 1.5f, 1.05f, 0.5f, 1}, {99, 0.995f, 1.01f, 1.001f, 0.99f, 0.05f}}},
        {HoEffectGhost::kVanish, {{0, 1, 1, 1, 1, 0}, {50, 0.75f, 1.5f, 1.05f, 1, 1}, {99, 0.505f, 1.99f, 1.099f, 1, 0.02f}}},
    };
    for (const Case& c : cases) {
        ESceneElement& e = element(c.mode == HoEffectGhost::kAppear ? "appearing" : "vanishing", "white.png");
        const int before = room_->scene->elements().count();
        // Reset for each case, because the check after 99 steps expects one activity per step.
        room_->host.activity = 0;
        HoEffectGhost* ghost = HoEffectGhost::create(&e, c.mode, 1, true);
        ASSERT_NE(ghost, nullptr);
        ESceneElement* first = ghost->firstCopy();
        ESceneElement* second = ghost->secondCopy();
        EXPECT_EQ(room_->scene->elements().count(), before + 2);
        EXPECT_TRUE(listed(room_->scene->updateList(), second));
        EXPECT_EQ(first->renderable->blendMode, 2);
        EXPECT_EQ(first->mesh.columns, 10);
        EXPECT_EQ(second->mesh.rows, 10) << "the second copy takes the first's mesh";
        e.effects.append(ghost);
        int done = 0;
        for (const Expect& x : c.at) {
            // `done` carries over between rows, so the second row runs 50 updates and the third
            // only the remaining 49.
            for (; done < x.steps; ++done)
                e.updateEffects();
            EXPECT_NEAR(e.forcedScaleX, x.scale, 1e-3) << c.mode << " @" << x.steps;
            EXPECT_NEAR(first->forcedScaleY, x.first, 1e-3) << c.mode << " @" << x.steps;
            EXPECT_NEAR(second->forcedScaleX, x.second, 1e-3) << c.mode << " @" << x.steps;
            EXPECT_NEAR(e.a.number(), x.a, 1e-3) << c.mode << " @" << x.steps;
            EXPECT_NEAR(first->a.number(), x.copiesA, 1e-3) << c.mode << " @" << x.steps;
            EXPECT_NEAR(second->a.number(), x.copiesA, 1e-3) << c.mode << " @" << x.steps;
        }
        EXPECT_EQ(room_->host.activity, 99);
        // Covers both modes at once: an appearing element must be visible with no fade running,
        // while a vanishing one must fail at least one of the two.
        EXPECT_EQ(c.mode == HoEffectGhost::kAppear, e.visible && !e.fadeRunning);
        e.updateEffects(); // the hundredth step ends it
        EXPECT_FALSE(e.forcedScale);
        EXPECT_EQ(e.sx.number(), 1);
        e.updateEffects(); // and the next one deletes it with its copies
        EXPECT_EQ(e.effects.count(), 0);
        EXPECT_EQ(room_->scene->elements().count(), before);
        EXPECT_FALSE(listed(room_->scene->updateList(), first));
        EXPECT_FALSE(listed(room_->scene->updateList(), second));
    }

    // Without an image there is no ghost; times below 0.01 s count as 0.01 s.
    ESceneElement& bare = room_->add("bare");
    EXPECT_EQ(HoEffectGhost::create(&bare, HoEffectGhost::kAppear, 1, false), nullptr);
    ESceneElement& quick = element("quick", "white.png");
    // Never appended to the element, so the test owns it and can delete it before its first step.
    std::unique_ptr<HoEffectGhost> instant(HoEffectGhost::create(&quick, HoEffectGhost::kVanish, -3, false));
    ASSERT_NE(instant, nullptr);
    // The duration is a number of 0.01 s steps, so the shortest one is 1.
    EXPECT_EQ(instant->duration, 1u);
    instant.reset();
    EXPECT_FALSE(quick.forcedScale) << "an effect removed early gives the scale back";
}

TEST_F(PictureEffects, aPageTurnsItsStripsOverTheHinge) {
    ESceneElement& page = element("page", "white.png");
    ESceneElement& front = element("front", "red.png");
    ESceneElement& back = element("back", "blue.png");
    auto* turn = new HoEffectChangePage(&page, front.renderable.get(), back.renderable.get(), 1);
    page.effects.append(turn);
    page.updateEffects();
    // Lying nearly flat right of the hinge (x 32), every strip shows its slice of the front.
    std::vector<uint32_t> shown = draw(page);
    EXPECT_TRUE(pixelNear(at(shown, 40, 32), 0xFFFF0000u, 8));
    EXPECT_TRUE(pixelNear(at(shown, 62, 32), 0xFFFF0000u, 8));
    EXPECT_TRUE(pixelNear(at(shown, 20, 32), 0xFF000000u, 0)) << "nothing left of the hinge yet";
    // Starts at 1 because one update has already run, which makes 90 in all.
    for (int i = 1; i < 90; ++i)
        page.updateEffects();
    // Turned over: the strips lying left of the hinge show the back.
    shown = draw(page);
    EXPECT_TRUE(pixelNear(at(shown, 20, 32), 0xFF0000FFu, 8));
    // Read now because the loop below deletes the effect. No draw follows this one, so the
    // element's red must still hold the same shade at the end.
    const float lastShade = turn->strips[HoEffectChangePage::kStrips - 1].shade;
    int steps = 90;
    // The limit of 400 ends the loop if the effect never finishes, and the check below then fails
    // instead of the test hanging.
    while (page.effects.count() > 0 && steps < 400) {
        page.updateEffects();
        ++steps;
    }
    EXPECT_LE(steps, 271) << "ended within 270 steps (plus the step that deletes it)";
    EXPECT_EQ(page.r.number(), lastShade) << "the shade of the last strip drawn stays";

    // Without a graphic on one side nothing is drawn, but the turn still runs and ends.
    HoRenderable* none = room_->add("none").renderable.get();
    auto* blind = new HoEffectChangePage(&page, front.renderable.get(), none, 0);
    page.effects.append(blind);
    page.updateEffects();
    shown = draw(page);
    EXPECT_TRUE(pixelNear(at(shown, 40, 32), 0xFF000000u, 0));
    // Counts from 1 for the update made before the draw.
    for (steps = 1; page.effects.count() > 0 && steps < 400; ++steps)
        page.updateEffects();
    EXPECT_LE(steps, 271);
}

TEST_F(PictureEffects, aGradientFillsTheElementFromTopToBottom) {
    ESceneElement& e = element("fill", "white.png");
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    e.effects.append(new HoEffectGradient(&e, red, blue));
    e.updateEffects();
    const std::vector<uint32_t> shown = draw(e);
    EXPECT_TRUE(pixelNear(at(shown, 32, 0), 0xFFFF0000u, 8));
    EXPECT_TRUE(pixelNear(at(shown, 10, 63), 0xFF0000FFu, 8));
    // Halfway down, red and blue are each about half of 255, or 0x80. The three probes use
    // different x positions, as the colour may depend on the height only.
    EXPECT_TRUE(pixelNear(at(shown, 50, 32), 0xFF800080u, 8));
}

TEST_F(PictureEffects, aBrushCutsAHoleThatFollowsIt) {
    ESceneElement& e = element("sheet", "white.png");
    // Starts at (100, 100), clear of the 64 x 64 sheet, so the first frame must show no cut.
    ESceneElement& brush = element("brush", "brush.png", 100, 100, 16, 16);
    HoEffectBrushCpu* cut = HoEffectBrushCpu::create(&e, &brush);
    ASSERT_NE(cut, nullptr);
    e.effects.append(cut);
    e.updateEffects();
    std::vector<uint32_t> shown = draw(e);
    EXPECT_TRUE(pixelNear(at(shown, 10, 10), 0xFFFFFFFFu, 2)) << "apart, the element stays whole";

    PictureRoom::place(brush, 4, 4);
    e.updateEffects();
    e.updateEffects(); // a quiet step between two frames keeps the change for the next draw
    shown = draw(e);
    EXPECT_TRUE(pixelNear(at(shown, 10, 10), 0xFF7F7F7Fu, 2)) << "alpha 255 - 128";
    EXPECT_TRUE(pixelNear(at(shown, 30, 30), 0xFFFFFFFFu, 2));

    // Moving the brush away has to bring (10, 10) back to full white, so a cut must not pile up on
    // the earlier one.
    PictureRoom::place(brush, 40, 40);
    e.updateEffects();
    shown = draw(e);
    EXPECT_TRUE(pixelNear(at(shown, 10, 10), 0xFFFFFFFFu, 2)) << "no trail";
    EXPECT_TRUE(pixelNear(at(shown, 45, 45), 0xFF7F7F7Fu, 2));

    // Over alpha below 128 the cut leaves nothing.
    ESceneElement& faint = element("faint", "faint.png");
    std::unique_ptr<HoEffectBrushCpu> through(HoEffectBrushCpu::create(&faint, &brush));
    ASSERT_NE(through, nullptr);
    // The shift leaves the alpha byte, already cut by create before any step. 100 - 128 has to
    // stop at 0; wrapped round in a byte it would be 228 and nearly opaque.
    EXPECT_EQ(through->workPixels[size_t(45 * 64 + 45)] >> 24, 0u);
    // A pixel away from the brush keeps its alpha of 0x64.
    EXPECT_EQ(through->workPixels[size_t(10 * 64 + 10)] >> 24, 0x64u);

    // A brush scaled past its picture stays inside it; without an image there is no effect.
    brush.transform.width.setNumber(4000);
    brush.transform.height.setNumber(3);
    // Nothing is compared after this step; it only has to get through a brush 4000 wide whose
    // picture has 16 columns.
    through->step();
    EXPECT_EQ(HoEffectBrushCpu::create(&e, &room_->add("bare")), nullptr);
}
