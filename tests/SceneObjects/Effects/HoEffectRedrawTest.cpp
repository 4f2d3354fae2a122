/*
 * Checks the geometry of effects that replace an element's own drawing, without putting anything
 * on a screen. Such an effect makes itself the element's renderObject, so element.draw reaches the
 * effect, which cuts the picture into quads and hands them to the image. RecordingImage keeps
 * those quads, and the tests compare them, or the effect's grid, masses and particles, with values
 * worked out by hand. Effects appended to the element are stepped by updateEffects; the others
 * live on the stack or are deleted by the test.
 */
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KRandom.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Effects/Breakup/HoEffectBlackHole.h"
#include "SceneObjects/Effects/Breakup/HoEffectExplode.h"
#include "SceneObjects/Effects/Drawn/HoEffectStretch.h"
#include "SceneObjects/Effects/Rope/HoEffectRope.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// An image that records what it is asked to draw (source and destination quads) and draws
// nothing; its graphic is never loaded.
class RecordingImage : public HoRenderable {
public:
    RecordingImage() : HoRenderable(kRenderableCustomImage) {}
    HoTexture* getTexture() override { return nullptr; }
    // Switched off by a test to give the effects an image with nothing to draw.
    KGraphic* getGraphic() override { return hasGraphic ? &graphic : nullptr; }
    // The same 40 x 20 frame for any index; the expected source coordinates below are fractions of
    // it.
    void getFrameRect(int32_t, float rect[4]) override {
        rect[0] = 0, rect[1] = 0, rect[2] = 40, rect[3] = 20;
    }
    bool getLoopTime(int32_t, int32_t& wrapped) override {
        wrapped = 0;
        return false;
    }
    void acquire() override {}
    void release() override {}
    void draw(ESceneElement*, float alpha, const float source[8], const float destination[8]) override {
        Draw d;
        std::copy(source, source + 8, d.source.begin());
        std::copy(destination, destination + 8, d.destination.begin());
        d.alpha = alpha;
        draws.push_back(d);
    }
    void collectFiles(EArray<const char*>&) override {}

    struct Draw {
        // Four corners as x, y pairs, going round the quad from the top left: [2] is the right
        // edge, [5] and [7] are the bottom.
        std::array<float, 8> source, destination;
        float alpha;
    };
    std::vector<Draw> draws;
    bool hasGraphic = true;
    KGraphic graphic;
};

struct Redraw : ::testing::Test {
    FakeSceneHost host;
    HoScene& scene = host.addScene("room");
    ESceneElement& element = addElement(scene, "piece");
    RecordingImage image;

    void SetUp() override {
        buildTrigTables();
        element.renderable = &image;
        element.baseWidth = 40;
        element.baseHeight = 20;
        place(element, 100, 100, 40, 20);
    }
    // The element's own x and y are cells apart from those of its transform, so both pairs are set
    // and agree before an effect starts.
    static void place(ESceneElement& e, float x, float y, float w = 0, float h = 0) {
        e.transform.x.setNumber(x);
        e.transform.y.setNumber(y);
        e.transform.width.setNumber(w);
        e.transform.height.setNumber(h);
        e.x.setNumber(x);
        e.y.setNumber(y);
    }
};

} // namespace

TEST_F(Redraw, ABlackHoleSucksTheGridIntoItsCentre) {
    // No drawable image, or no time: finished at once, nothing drawn.
    image.hasGraphic = false;
    HoEffectBlackHole blind(&element, 100, 100, 1);
    EXPECT_TRUE(blind.finished);
    image.hasGraphic = true;
    HoEffectBlackHole instant(&element, 100, 100, 0);
    EXPECT_TRUE(instant.finished);
    EXPECT_FALSE(instant.rendersElement);

    // About the quad's centre: the corners lie on the circle and end within 10 of the centre
    // (points that close stay put).
    place(element, 100, 100, 400, 200);
    auto* hole = new HoEffectBlackHole(&element, 100, 100, 0.5f);
    // Half of 400 x 200 is 200 and 100, so the radius is about 223.6.
    EXPECT_NEAR(hole->radius, std::hypot(200.0f, 100.0f), 1e-2);
    element.effects.append(hole);
    element.updateEffects();
    EXPECT_EQ(element.renderObject, hole);
    element.draw(0.5f, false, 0);
    // 10 x 10 cells, one quad each, between 11 x 11 grid points.
    ASSERT_EQ(image.draws.size(), 100u);
    EXPECT_EQ(image.draws[0].alpha, 0.5f);
    EXPECT_EQ(image.draws[0].source[2], 4); // a tenth of the frame
    // With the update above this makes 50 steps of 10 ms, the full 0.5 s. The finished effect
    // stays in the list until the next update, so `hole` can still be read.
    for (int i = 1; i < 50; ++i)
        element.updateEffects();
    // Points are numbered row * 11 + column: these are the four corners, and 60 = 5 * 11 + 5 is
    // the middle.
    for (int corner : {0, 10, 110, 120})
        EXPECT_LT(std::hypot(hole->grid[corner][0] - 100, hole->grid[corner][1] - 100), 10) << corner;
    EXPECT_NEAR(hole->grid[60][0], 100, 1e-3);
    EXPECT_NEAR(hole->grid[60][1], 100, 1e-3);
}

TEST_F(Redraw, AStretchTilesTheLineBetweenTwoElements) {
    ESceneElement& from = addElement(scene, "from");
    ESceneElement& to = addElement(scene, "to");
    element.baseHeight = 12; // tiles of 12 - 2 = 10
    element.transform.height.setNumber(12);
    // Whole tiles are distance / 10, at most 500; a rest adds one cut tile, even beyond the cap.
    // 100.5 gives 10 and 0.05 of a tile, 5005 gives 500 and 0.5, while 10000 would need 1000 and
    // stops at 500 with no rest.
    struct Row {
        float distance;
        size_t whole;
        float lastFraction;
    } rows[] = {{100.5f, 10, 0.05f}, {10000, 500, 0}, {5005, 500, 0.5f}, {40, 4, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.distance);
        place(from, 0, 0);
        place(to, 0, row.distance);
        image.draws.clear();
        HoEffectStretch stretch(&element, &from, &to);
        EXPECT_EQ(element.renderObject, &stretch);
        // No update is needed before this: the constructor has already placed the element and
        // taken over its drawing.
        element.draw(1, false, 0);
        const size_t cut = row.lastFraction > 0 ? 1 : 0;
        ASSERT_EQ(image.draws.size(), row.whole + cut);
        // Straight down: the element turns by 0 and the tiles follow each other 10 apart.
        EXPECT_NEAR(element.transform.angle.number(), 0, 1e-4);
        EXPECT_NEAR(image.draws[1].destination[1] - image.draws[0].destination[1], 10, 1e-3);
        if (cut) {
            const RecordingImage::Draw& last = image.draws.back();
            // The cut applies to the 20 high frame and to the full tile height of 12, not to the
            // spacing of 10: for 0.05 that is 1 and 0.6.
            EXPECT_NEAR(last.source[5], 20 * row.lastFraction, 1e-3);
            EXPECT_NEAR(last.destination[7] - last.destination[1], 12 * row.lastFraction, 1e-3);
        }
    }
    // A missing end: finished, nothing drawn.
    HoEffectStretch broken(&element, &from, nullptr);
    EXPECT_TRUE(broken.finished);
}

TEST_F(Redraw, ARopeHangsFromItsControlElement) {
    ESceneElement& hook = addElement(scene, "hook");
    place(hook, 50, 20);
    // The rope takes its hook and its number of curve points from these properties, so they must
    // be set before it is constructed.
    element.findProperty(gameNames().intern("rope_control_01"), true)->value.setElement(&hook);
    element.findProperty(gameNames().intern("pieces_count"), true)->value.setNumber(10);
    place(element, 0, 0, 8, 20);
    auto* rope = new HoEffectRope(100, &element, 20, true);
    EXPECT_EQ(rope->curve.size(), 20u) << "raised to the mass count";
    EXPECT_EQ(element.renderObject, rope);
    element.effects.append(rope);
    element.updateEffects();
    const std::vector<HoEffectRopeMass>& masses = rope->system->masses;
    EXPECT_TRUE(masses[0].fixed);
    EXPECT_FLOAT_EQ(masses[0].x, 50);
    EXPECT_FLOAT_EQ(masses[0].y, 20);
    // Settled: the rest hangs below the hook, the last point lowest.
    for (size_t i = 1; i < masses.size(); ++i) {
        EXPECT_FALSE(masses[i].fixed);
        // y grows downwards, so each mass hangs lower than the one before.
        EXPECT_GT(masses[i].y, masses[i - 1].y);
        EXPECT_TRUE(std::isfinite(masses[i].x));
    }
    EXPECT_FLOAT_EQ(rope->curve.front().x, 50);
    EXPECT_NEAR(rope->curve.back().y, masses.back().y, 1e-2);
    // Drawn along the curve: one quad per segment, plus joints where it bends.
    element.draw(1, false, 0);
    EXPECT_GE(image.draws.size(), 19u);
}

TEST_F(Redraw, AnExplosionBreaksTheImageIntoFadingPieces) {
    KRandom::seed(7);
    EValue time;
    time.setNumber(1);
    HoEffectExplode* explode = HoEffectExplode::create(&element, nullptr, &time);
    ASSERT_NE(explode, nullptr);
    // 30 x 30 pieces when no settings are given.
    EXPECT_EQ(explode->particles.size(), 900u);
    EXPECT_EQ(HoEffectExplode::create(nullptr, nullptr, &time), nullptr);
    // Each piece flies at a speed between the minimum and the maximum.
    for (const auto& particle : explode->particles) {
        const float speed = std::hypot(particle.velocityX, particle.velocityY);
        EXPECT_GE(speed, 0.3f - 1e-4);
        EXPECT_LE(speed, 4 + 1e-4);
        EXPECT_LE(particle.lifetime, 100);
    }
    // Air friction 2 halves the speed every step.
    explode->settings.airFrictionMin = explode->settings.airFrictionMax = 2;
    for (auto& particle : explode->particles)
        particle.airFriction = 2;
    const float before = explode->particles[0].velocityX;
    explode->step();
    EXPECT_FLOAT_EQ(explode->particles[0].velocityX, before / 2);
    // It was stepped directly and never appended, so no list deletes it.
    delete explode;
}
