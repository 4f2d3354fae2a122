#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KRandom.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Effects/Breakup/HoEffectExplode.h"
#include "SceneObjects/Effects/Breakup/HoEffectSand.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A red 64 x 64 picture on an element that fills the window, made without the engine.
class Pieces : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buildTrigTables();
        KRandom::seed(3);
        KRandom::seedRand(3);
        const std::vector<uint32_t> red(64 * 64, 0xFFFF0000u);
        ASSERT_TRUE(graphic_.makePictureFromArray(red.data(), 64, 64, true));
        texture_.graphic = &graphic_;
        texture_.width = texture_.height = 64;
        image_.texture = &texture_;
        element_.renderable = &image_;
        for (EValue* cell : {&element_.transform.x, &element_.transform.y})
            cell->setNumber(32);
        for (EValue* cell : {&element_.transform.width, &element_.transform.height})
            cell->setNumber(64);
    }
    void TearDown() override {
        element_.effects.removeAll();
        HoQuadBatch::instance().flushBatch();
        RenderTest::TearDown();
    }
    // Draws the element alone on black.
    void drawn() {
        clear(0, 0, 0);
        element_.draw(1, false, 0);
        HoQuadBatch::instance().flushBatch();
    }
    static bool red(int x, int y) { return (pixel(x, y) & 0xFFFFFF) == 0xFF0000; }

    KGraphic graphic_;
    HoTexture texture_;
    HoSceneImage image_;
    FakeSceneHost host_;
    HoScene& scene_ = host_.addScene("room");
    ESceneElement& element_ = addElement(scene_, "vase");
};

} // namespace

TEST_F(Pieces, SandCrumblesRowByRow) {
    // 0 columns count as 1; 0.3 s counts as 1 s.
    auto* sand = new HoEffectSand(&element_, 0, 50, 0.3f);
    EXPECT_EQ(sand->columns, 1);
    EXPECT_EQ(sand->duration, 100u);
    EXPECT_EQ(sand->stepCount, 1u) << "one step at once";
    element_.effects.append(sand);
    element_.updateEffects();
    drawn();
    EXPECT_TRUE(red(32, 40)) << "the rows not released yet stay whole";
    EXPECT_TRUE(red(32, 63));
    for (int i = 2; i < 100; ++i)
        element_.updateEffects();
    EXPECT_TRUE(sand->finished);
    EXPECT_EQ(sand->releasedRows, 20) << "a row every fifth step";
    drawn();
    EXPECT_FALSE(red(32, 1)) << "the top row has fallen away";
    EXPECT_TRUE(red(32, 60)) << "the lowest rows are not released";

    // Without an image with a texture: finished at once.
    element_.renderable = nullptr;
    HoEffectSand none(&element_, 4, 4, 1);
    EXPECT_TRUE(none.finished);
}

TEST_F(Pieces, ExplodedPiecesFadeAndVanishAtTheEndOfTheirLives) {
    EValue time;
    time.setNumber(0.2f);
    HoEffectExplode* explode = HoEffectExplode::create(&element_, nullptr, &time);
    element_.effects.append(explode);
    element_.updateEffects();
    EXPECT_EQ(element_.renderObject, explode);
    // The first piece lives 10 steps: full alpha up to 8, half at 9, gone once drawn at 10.
    HoEffectExplode::Particle* first = explode->particles[0].get();
    first->lifetime = 10;
    for (int i = 1; i < 8; ++i)
        element_.updateEffects();
    drawn();
    EXPECT_EQ(first->alpha, 1);
    element_.updateEffects();
    drawn();
    EXPECT_NEAR(first->alpha, 0.5f, 1e-5);
    const size_t count = explode->particles.size();
    element_.updateEffects();
    drawn();
    EXPECT_LT(explode->particles.size(), count);
    for (const auto& particle : explode->particles)
        EXPECT_NE(particle.get(), first);
}
