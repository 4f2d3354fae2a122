/*
 * Draws real particles into a small window and reads pixels back to check place, size, colour and
 * frame choice. The fixture gives the definition a white texture, so a drawn pixel shows the
 * particle's colour scaled by its alpha over the black ground. define() has to come before
 * render(), since it parses the effect, starts the instance and steps it once so that one particle
 * is alive. Frame times are read from the recording image instead of the pixels.
 */
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoResourceManager.h"
#include "ParticleFixture.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Particles/HoParticle.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

// One particle drawn with a white texture into the shared 64 x 64 window.
class ParticleRender : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Both random sources get a fixed seed, so that a run draws the same values each time.
        KRandom::seed(7);
        KRandom::seedRand(7);
        buildTrigTables();
        const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        ASSERT_TRUE(graphic.makePictureFromArray(white, 2, 2, true));
        texture.graphic = &graphic;
        texture.width = texture.height = 2;
        // The definition takes ownership through reset(); the raw pointer is kept so that tests
        // can read the recorded frame times, and it must not be deleted here.
        image = new RecordingImage();
        image->texture = &texture;
        definition.image.reset(image);
        owner.pools = &pools;
        owner.state.absX = 32;
        owner.state.absY = 32;
    }
    void TearDown() override {
        // The particles go back while the pools still exist. The texture then lets go of the
        // graphic, which is a member of this fixture and not the texture's to free.
        instance.clear();
        texture.graphic = nullptr;
        RenderTest::TearDown();
    }

    // A square particle 10 units wide, born at the anchor.
    void define(const std::string& extra) {
        // The lines in `extra` come last and add to the base effect. Zero extents put the birth
        // next to the anchor, the limit of 1 keeps it to a single particle, and a life of 10
        // seconds outlasts the few ticks a test runs.
        const std::string text = "X 20\nO A 1\nS 0\nT 0\nE 100\nZ 1\nL 10\nF 0 0\n" + extra;
        definition.parse(manager, text.c_str(), "data/particles/");
        instance.start(&owner, true, nullptr, &owner, 0, 0, -1);
        instance.update(2);
        ASSERT_EQ(instance.liveCount(), 1);
    }

    KGraphic graphic;
    HoTexture texture;
    RecordingImage* image = nullptr; // owned by the definition
    HoResourceManager manager{nullptr};
    HoParticleSystem definition;
    HoParticlePools pools;
    FakeParticleOwner owner;
    HoParticleSystemInstance instance{&definition};
};

TEST_F(ParticleRender, aSquareParticleShowsItsPlaceColourAndAlpha) {
    define("R 255\nG 64\nB 0\nA 128");
    instance.render(1, false);
    // Alpha 128 over black halves the colour: 255 becomes 0x80 and 64 becomes 0x20. The square
    // reaches 5 to each side of 32, from 27 to 37, so 28 and 36 are inside while 25 and 39 are
    // outside.
    EXPECT_TRUE(pixelNear(pixel(32, 32), 0xFF802000, 3));
    EXPECT_TRUE(pixelNear(pixel(28, 28), 0xFF802000, 3));
    EXPECT_TRUE(pixelNear(pixel(36, 36), 0xFF802000, 3));
    EXPECT_TRUE(pixelNear(pixel(25, 32), 0xFF000000, 0));
    EXPECT_TRUE(pixelNear(pixel(39, 32), 0xFF000000, 0));
    EXPECT_TRUE(pixelNear(pixel(32, 39), 0xFF000000, 0));
}

TEST_F(ParticleRender, theColourFollowsItsPrecedence) {
    using Setter = std::function<void(HoParticleOwnerState&, HoParticleSystemInstance&, float& alpha)>;
    struct Case {
        const char* name;
        Setter set;
        uint32_t expected;
    };
    // Each later case overrides the ones before. Changed colour cells replace the ramp but keep
    // the particle's alpha: green 0.5 gives 0x40 beside 0x80 for red and blue. Forced colour 1
    // also keeps that alpha, while 2 takes alpha from the state as well and gives full white. The
    // instance's own colour wins even over 2.
    const Case cases[] = {
        {"ramp", [](auto&, auto&, float&) {}, 0xFF802000},
        {"half alpha argument", [](auto&, auto&, float& alpha) { alpha = 0.5f; }, 0xFF401000},
        {"cells", [](auto& state, auto&, float&) { state.green = 0.5f; }, 0xFF804080},
        {"forced colour",
         [](auto& state, auto&, float&) {
             state.forcedColour = 1;
             state.red = 0;
         },
         0xFF008080},
        {"forced colour and alpha", [](auto& state, auto&, float&) { state.forcedColour = 2; }, 0xFFFFFFFF},
        {"own colour",
         [](auto& state, auto& emitter, float&) {
             state.forcedColour = 2;
             emitter.ownColour = true;
             emitter.colour[1] = 1;
             emitter.colour[3] = 1;
         },
         0xFF00FF00},
    };
    define("R 255\nG 64\nB 0\nA 128");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One particle serves all the cases, so the owner's state and the own-colour flag are put
        // back first; a value left over from one case would decide the next one's colour.
        owner.state = {};
        owner.state.absX = owner.state.absY = 32;
        instance.ownColour = false;
        float alpha = 1;
        c.set(owner.state, instance, alpha);
        clear(0, 0, 0);
        instance.render(alpha, false);
        EXPECT_TRUE(pixelNear(pixel(32, 32), c.expected, 3));
    }
}

TEST_F(ParticleRender, frameChoiceTwoKeepsOneRandomFrameForTheWholeLife) {
    define("i 2");
    for (int i = 0; i < 3; ++i) {
        instance.render(1, false);
        instance.update(2);
    }
    // One frame time is recorded per render. A set of size 1 means that the three are equal, so
    // the frame was drawn once at birth and not again for each render.
    ASSERT_EQ(image->frameTimes.size(), 3u);
    EXPECT_EQ(std::set<int32_t>(image->frameTimes.begin(), image->frameTimes.end()).size(), 1u);
    EXPECT_GE(image->frameTimes[0], 0);
    EXPECT_LT(image->frameTimes[0], 1000);
}

TEST_F(ParticleRender, frameChoiceZeroFollowsTheAge) {
    define("");
    for (int i = 0; i < 3; ++i) {
        instance.render(1, false);
        instance.update(2);
    }
    // The age is already 1 after the step that gave birth, and each update adds one, so three
    // renders see 1, 2 and 3.
    EXPECT_EQ(image->frameTimes, (std::vector<int32_t>{1, 2, 3}));
}

// The smallest effect docs/scenes.md shows draws particles about its element (its picture is the
// fixture's white square).
TEST_F(ParticleRender, theMinimalEffectOfTheDocsDraws) {
    definition.parse(manager, "E 20\nL 1\nX 8\nO A 1\nI drop.png\n", "data/particles/");
    instance.start(&owner, true, nullptr, &owner, 0, 0, -1);
    // 20 births a second at 100 ticks a second is one every 5 ticks, about 12 in 60 ticks. A life
    // of 1 second is 100 ticks, so none of them has died by then.
    for (int i = 0; i < 60; ++i)
        instance.update(2);
    EXPECT_GT(instance.liveCount(), 5);
    clear(0, 0, 0);
    instance.render(1, false);
    int lit = 0;
    // Counts the pixels in the middle 32 x 32 area that differ clearly from black. The births are
    // random, so the test asks for a minimum and not for fixed places.
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x)
            lit += pixelNear(pixel(x, y), 0xFF000000, 20) ? 0 : 1;
    EXPECT_GT(lit, 20);
}

TEST_F(ParticleRender, aWaveWithoutPeriodLeavesTheParticleInPlace) {
    define("TSX 10");
    // The flag is switched on after the birth, with no period parsed. Dividing by that zero period
    // would give a position that is not a number, and the square would vanish from the centre.
    definition.waveX = true; // a zero period: no wave, no NaN
    instance.render(1, false);
    EXPECT_TRUE(pixelNear(pixel(32, 32), 0xFFFFFFFF, 3));
}

} // namespace
