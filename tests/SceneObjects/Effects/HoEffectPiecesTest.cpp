/*
 * Draws crumbling and exploding pictures into real pixels and checks what is seen as well as the
 * effects' own counters and particles. The fixture chains a red picture through a texture and an
 * image to one element. A test appends an effect to that element's list, which then owns it,
 * advances it with updateEffects, and calls drawn() before it samples pixels with red(). Drawing
 * is more than output here: it also sets the alpha of exploded pieces and drops the dead ones.
 */
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Effects/Breakup/HoEffectExplode.h"
#include "SceneObjects/Effects/Breakup/HoEffectSand.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "Script/Language/HoScriptFunction.h"
#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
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
        // x and y are the centre: 32 with a size of 64 covers 0 to 64, the picture at its own
        // scale.
        for (EValue* cell : {&element_.transform.x, &element_.transform.y})
            cell->setNumber(32);
        for (EValue* cell : {&element_.transform.width, &element_.transform.height})
            cell->setNumber(64);
    }
    void TearDown() override {
        // The effects go first, while the image, texture and graphic they draw with still exist;
        // the members are destroyed only after TearDown.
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
    // host_ must stay above scene_ and element_: members are initialised in order of declaration,
    // and each of these is made from the one before.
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
    // A step is 10 ms, so 1 s is 100 steps: one in the constructor, one in the update above and 98
    // here.
    for (int i = 2; i < 100; ++i)
        element_.updateEffects();
    EXPECT_TRUE(sand->finished);
    // 100 / 5 = 20 of the 50 rows. A row is 64 / 50 = 1.28 pixels high, so the released ones reach
    // down to 25.6: y 1 lies among them, y 60 does not.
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
    HoEffectExplode::Particle* first = &explode->particles[0];
    first->lifetime = 10;
    // Copied because the piece is erased from the vector later, and `first` then no longer points
    // to it. The source rectangle tells the pieces apart.
    const float firstSource[4] = {first->source[0], first->source[1], first->source[2], first->source[3]};
    // Seven updates after the one above make 8 steps.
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
    for (const HoEffectExplode::Particle& particle : explode->particles)
        EXPECT_FALSE(std::equal(firstSource, firstSource + 4, particle.source));
}

TEST_F(Pieces, ExplodeSettingsOutOfRangeAreMended) {
    // Friction 0 or below would divide the velocity by zero or flip it each step: it counts as 1.
    // Parts beyond the cap are clipped with one line in the log.
    const std::pair<float, float> frictions[] = {{0, 0}, {-2, -1}};
    for (const auto& [low, high] : frictions) {
        HoScriptFunction settings;
        auto set = [&settings](const char* name, float value) {
            settings.properties.findOrCreate(gameNames().intern(name), true)->value.setNumber(value);
        };
        set("parts", 2);
        set("air_friction_min", low);
        set("air_friction_max", high);
        EValue cell, time;
        cell.setFunction(&settings);
        time.setNumber(1);
        HoEffectExplode* explode = HoEffectExplode::create(&element_, &cell, &time);
        element_.effects.append(explode);
        for (int i = 0; i < 5; ++i)
            element_.updateEffects();
        // The setting counts along each side: 2 x 2 = 4.
        ASSERT_EQ(explode->particles.size(), 4u);
        for (const auto& particle : explode->particles) {
            EXPECT_EQ(particle.airFriction, 1) << low;
            EXPECT_TRUE(std::isfinite(particle.placement.x.number())) << low;
            EXPECT_LT(std::abs(particle.placement.x.number() - 32), 64) << low;
        }
        element_.effects.removeAll();
    }

    KLog::clear();
    HoScriptFunction many;
    many.properties.findOrCreate(gameNames().intern("parts"), true)->value.setNumber(300);
    EValue cell, time;
    cell.setFunction(&many);
    time.setNumber(1);
    // Never appended to the element, so the test has to delete it.
    std::unique_ptr<HoEffectExplode> explode(HoEffectExplode::create(&element_, &cell, &time));
    // 300 is cut to 256 along each side: 65536 pieces, not 90000.
    EXPECT_EQ(explode->particles.size(), 256u * 256u);
    const std::string log = KLog::contents();
    const size_t line = log.find("effect_explode: 300 parts are more than 256");
    EXPECT_NE(line, std::string::npos) << log;
    // Searches behind the first match. Were there none, npos + 1 would wrap to 0 and the whole log
    // be searched.
    EXPECT_EQ(log.find("effect_explode", line + 1), std::string::npos) << "logged once";
}
