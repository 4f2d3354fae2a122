/*
 * Checks how definition text becomes the fields, images and sub-systems of a HoParticleSystem, and
 * how loading and unloading through HoResourceManager treats them. Parse tests hand text to parse
 * through read, which starts from the defaults each time. Tests about files write them into the
 * fixture's temporary game folder and fetch them by path with getParticleSystem. Fetching takes a
 * reference, release gives it back and drops the image, and addRef then reads the file again, so
 * the order of these calls matters.
 */
#include "SceneObjects/Particles/HoParticleSystem.h"

#include "Core/Resources/HoResourceManager.h"
#include "ParticleFixture.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Renderables/HoAnimatedImage.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The caller must pass at least four expected values, since the loop reads four without looking at
// the size.
void expectRange(const float actual[4], std::vector<float> expected) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "value " << i;
}

class ParticleDefinition : public ParticleTest {
protected:
    // A fresh definition (the getter's defaults) read from text.
    HoParticleSystem& read(const std::string& text) {
        systems_.push_back(std::make_unique<HoParticleSystem>());
        systems_.back()->parse(manager, text.c_str(), "data/particles/");
        return *systems_.back();
    }

    // Declared before systems_, so it is destroyed after the definitions that were parsed with it.
    HoResourceManager manager{nullptr};

private:
    // Holding pointers keeps the references from read valid: a growing vector moves the pointers,
    // not the definitions. A test can therefore use two definitions at once.
    std::vector<std::unique_ptr<HoParticleSystem>> systems_;
};

TEST_F(ParticleDefinition, linesSetTheirFields) {
    struct Case {
        const char* text;
        std::function<void(const HoParticleSystem&)> check;
    };
    // E is a rate stored as an interval: E 20 gives 100 / 20 = 5, and E 0 gives 0 instead of
    // dividing by zero. Times are multiplied by 100, so L 1.5 gives 150, and colours are divided
    // by 255, so R 51 gives 0.2. A single value fills both minimum and maximum. A bare F still
    // acts: it sets 0.2 in place of the default 0.25.
    const Case cases[] = {
        {"E 20", [](auto& s) { EXPECT_EQ(s.intervalMin, 5); EXPECT_EQ(s.intervalMax, 5); }},
        {"E 0", [](auto& s) { EXPECT_EQ(s.intervalMin, 0); EXPECT_EQ(s.intervalMax, 0); }},
        {"E 20 50", [](auto& s) { EXPECT_EQ(s.intervalMin, 5); EXPECT_EQ(s.intervalMax, 2); }},
        {"L 1.5 2", [](auto& s) { EXPECT_EQ(s.lifeMin, 150); EXPECT_EQ(s.lifeMax, 200); }},
        {"L 0.5", [](auto& s) { EXPECT_EQ(s.lifeMin, 50); EXPECT_EQ(s.lifeMax, 50); }},
        {"V 50 60 : 0", [](auto& s) { expectRange(s.speed, {0.5f, 0.6f, 0, 0}); }},
        {"A 255 0", [](auto& s) { EXPECT_FLOAT_EQ(s.alpha[0], 1); EXPECT_FLOAT_EQ(s.alpha[1], 0); }},
        {"R 51", [](auto& s) { EXPECT_NEAR(s.red[0], 0.2f, 1e-6); EXPECT_NEAR(s.red[1], 0.2f, 1e-6); }},
        {"AD 1", [](auto& s) { EXPECT_TRUE(s.oldestFirst); }},
        {"AD", [](auto& s) { EXPECT_FALSE(s.oldestFirst); }},
        {"C 2 5", [](auto& s) { EXPECT_EQ(s.countMin, 2); EXPECT_EQ(s.countMax, 5); }},
        {"C", [](auto& s) { EXPECT_EQ(s.countMin, 0); EXPECT_EQ(s.countMax, 0); }},
        {"F", [](auto& s) { EXPECT_FLOAT_EQ(s.fadeIn, 0.2f); EXPECT_FLOAT_EQ(s.fadeOut, 0.2f); }},
        {"F 0.1", [](auto& s) { EXPECT_FLOAT_EQ(s.fadeIn, 0.1f); EXPECT_FLOAT_EQ(s.fadeOut, 0.2f); }},
        {"Q 0.5 1 2 3",
         [](auto& s) {
             // All four values are scaled by 100, in the order delay minimum, delay maximum,
             // emission period, loop restart.
             EXPECT_EQ(s.startDelayMin, 50);
             EXPECT_EQ(s.startDelayMax, 100);
             EXPECT_EQ(s.emissionPeriod, 200);
             EXPECT_EQ(s.loopRestart, 300);
         }},
        {"Q -1",
         [](auto& s) {
             // A negative delay becomes 0, and the absent period stays at its default of 100.
             EXPECT_EQ(s.startDelayMin, 0);
             EXPECT_EQ(s.startDelayMax, 0);
             EXPECT_EQ(s.emissionPeriod, 100);
             EXPECT_EQ(s.loopRestart, 0);
         }},
        {"W 2", [](auto& s) { EXPECT_FLOAT_EQ(s.gravityX, 0.0002f); EXPECT_FLOAT_EQ(s.gravityY, 0.0002f); }},
        {"H 1\nZ 10\ni 2",
         [](auto& s) {
             EXPECT_EQ(s.emitShape, 1);
             EXPECT_EQ(s.particleLimit, 10);
             EXPECT_EQ(s.frameChoice, 2);
         }},
        {"K 1\nK\nM 1\nU 2",
         [](auto& s) {
             EXPECT_TRUE(s.keepFirstScale); // a missing value leaves it
             EXPECT_TRUE(s.scaleWithAnchor);
             // The value 2 does not turn this switch on.
             EXPECT_FALSE(s.directionFromOwner);
         }},
        {"O B 1\nO b 1\nO C\nO I 2",
         [](auto& s) {
             EXPECT_EQ(s.options[1], 1);
             EXPECT_EQ(s.options[2], 0);
             EXPECT_EQ(s.options[8], 2);
             EXPECT_TRUE(s.option('B'));
             EXPECT_FALSE(s.option('I'));
         }},
        {"T 5", [](auto& s) { expectRange(s.extentY, {5, 5, 5, 5}); }},
        {"TX 5", [](auto& s) { expectRange(s.extentY, {5, 5, 5, 5}); }},
        {"TFX 2\nTSY 3", [](auto& s) {
             expectRange(s.wavePeriodX, {200, 200, 200, 200});
             expectRange(s.waveAmplitudeY, {3, 3, 3, 3});
             // TFX and TSY must not be mistaken for a T line, so extentY keeps its default of 10.
             expectRange(s.extentY, {10, 10, 10, 10});
         }},
        // The range forms.
        {"D 1", [](auto& s) { expectRange(s.direction, {1, 1, 1, 1}); }},
        {"D 1 2", [](auto& s) { expectRange(s.direction, {1, 2, 1, 2}); }},
        {"D 1 : 3", [](auto& s) { expectRange(s.direction, {1, 1, 3, 3}); }},
        {"D 1 2 : 3 4", [](auto& s) { expectRange(s.direction, {1, 2, 3, 4}); }},
        {"D 1 2 : 3", [](auto& s) { expectRange(s.direction, {1, 2, 3, 3}); }},
        {"D 1 2 3", [](auto& s) { expectRange(s.direction, {1, 2, 1, 2}); }},
        {"N 1 : 3 4\nS 7\nX 8 9\nY 1 : 2", [](auto& s) {
             // The four slots are two pairs, one for each side of the colon. A lone value fills
             // its pair, so "1 : 3 4" becomes 1, 1, 3, 4. Without a colon the first pair is copied
             // into the second, and a third value is ignored.
             expectRange(s.rotation, {1, 1, 3, 4});
             expectRange(s.extentX, {7, 7, 7, 7});
             expectRange(s.sizeX, {8, 9, 8, 9});
             expectRange(s.sizeY, {1, 1, 2, 2});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new definition per case keeps the fields set by one text out of the next.
        const HoParticleSystem& system = read(c.text);
        EXPECT_FALSE(system.unusable);
        c.check(system);
    }
}

TEST_F(ParticleDefinition, wavesNeedAnAmplitudeAndAPeriodLine) {
    HoParticleSystem& onlyY = read("TFY 2\nTSY 10");
    EXPECT_TRUE(onlyY.waveY);
    EXPECT_FALSE(onlyY.waveX);
    EXPECT_FALSE(read("TSX 10").waveX);
    // A period of 0 counts the same as having no period line.
    EXPECT_FALSE(read("TSX 10\nTFX 0").waveX);
    // The amplitude expands to 0, 0, 0, 4, and one non-zero slot is enough to turn the wave on.
    EXPECT_TRUE(read("TSX 0 : 0 4\nTFX 1").waveX);
}

TEST_F(ParticleDefinition, aFileWithoutOneKnownLineIsUnusable) {
    // Comments, blank lines and unknown keys do not count, even when a key resembles a known one,
    // as TSZ does TSX.
    EXPECT_TRUE(read("# sparks\nqq 1\n\nJ 5\nTSZ 3").unusable);
    EXPECT_TRUE(read("").unusable);
    EXPECT_FALSE(read("# sparks\nE 10").unusable);
}

TEST_F(ParticleDefinition, anUnreadableFileKeepsTheDefaultsAndIsUsable) {
    HoParticleSystem* system = manager.getParticleSystem("data/particles/missing.particles");
    ASSERT_NE(system, nullptr);
    // Unlike empty text, a file that cannot be read does not mark the definition unusable.
    EXPECT_FALSE(system->unusable);
    EXPECT_EQ(system->emissionPeriod, 100);
    EXPECT_EQ(system->intervalMin, 10);
    EXPECT_EQ(system->lifeMax, 100);
    EXPECT_FLOAT_EQ(system->fadeIn, 0.25f);
    expectRange(system->extentX, {10, 10, 10, 10});
    EXPECT_EQ(system->image, nullptr);
}

TEST_F(ParticleDefinition, theFirstImageLineMakesTheImage) {
    HoParticleSystem& sheet = read("b 2\nI spark.png 2 4 1 8 0.5\nI other.png");
    auto* image = dynamic_cast<HoSceneImage*>(sheet.image.get());
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->name, "data/particles/spark.png");
    EXPECT_EQ(image->rows, 2);
    EXPECT_EQ(image->columns, 4);
    EXPECT_EQ(image->firstFrame, 1);
    EXPECT_FLOAT_EQ(image->framesPerSecond, 8);
    EXPECT_EQ(image->loopDelay, 50);
    EXPECT_EQ(image->blendMode, 2);

    HoParticleSystem& anim = read("I smoke.anim\nb 3");
    auto* animation = dynamic_cast<HoAnimatedImage*>(anim.image.get());
    ASSERT_NE(animation, nullptr);
    // An animation keeps its name as written, while a sheet's name gets the folder put in front.
    EXPECT_STREQ(animation->definitionName, "smoke.anim");
    EXPECT_EQ(animation->blendMode, 3);
    ASSERT_NE(read("I .anim").image, nullptr);
    // A name that is nothing but the suffix is treated as a sheet, not an animation.
    EXPECT_EQ(read("I .anim").image->kind, kRenderableSceneImage);
}

TEST_F(ParticleDefinition, unloadDropsTheImageAndTheNextLoadMakesItAgain) {
    writeDefinition("lit.particles", "I spark.png\nE 10\n");
    HoParticleSystem* system = manager.getParticleSystem("data/particles/lit.particles");
    ASSERT_NE(system->image, nullptr);
    // This returns the one reference taken by getParticleSystem. The definition object itself
    // survives, so the same pointer serves for the next load.
    manager.release(system);
    EXPECT_EQ(system->image, nullptr);
    manager.addRef(system);
    EXPECT_NE(system->image, nullptr);
}

TEST_F(ParticleDefinition, imagesAreAcquiredWithTheSubSystemsOnes) {
    HoParticleSystem& main = read("E 10");
    HoParticleSystem& sub = read("E 10");
    main.subSystems.append(&sub);
    auto* own = new RecordingImage();
    auto* subs = new RecordingImage();
    // From here the definitions own the images; the raw pointers are kept only to read the
    // counters.
    main.image.reset(own);
    sub.image.reset(subs);
    main.acquireImages();
    EXPECT_EQ(own->acquired, 1);
    EXPECT_EQ(subs->acquired, 1);
    main.releaseImages();
    EXPECT_EQ(own->acquired, 0);
    EXPECT_EQ(subs->acquired, 0);
}

TEST_F(ParticleDefinition, aSubSystemIsAddedOnceAcrossReloads) {
    writeDefinition("main.particles", "E 10\nP spark.particles\n");
    writeDefinition("spark.particles", "E 20\n");
    HoParticleSystem* main = manager.getParticleSystem("data/particles/main.particles");
    ASSERT_EQ(main->subSystems.count(), 1);
    HoParticleSystem* spark = main->subSystems[0];
    EXPECT_EQ(spark->intervalMin, 5);
    EXPECT_EQ(spark->useCount, 1);

    manager.release(main);
    manager.addRef(main); // read again
    EXPECT_EQ(main->subSystems.count(), 1);
    // A reload must not leave a second reference behind, or releasing main once would no longer
    // free spark.
    EXPECT_EQ(spark->useCount, 1);
}

TEST_F(ParticleDefinition, aSubSystemLeadingBackToTheDefinitionIsRefused) {
    writeDefinition("self.particles", "E 10\nP self.particles\n");
    HoParticleSystem* self = manager.getParticleSystem("data/particles/self.particles");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->subSystems.count(), 0);
    EXPECT_EQ(self->useCount, 1);
    EXPECT_NE(logText().find("sub-system refused"), std::string::npos);

    writeDefinition("a.particles", "E 10\nP b.particles\n");
    writeDefinition("b.particles", "E 10\nP a.particles\n");
    HoParticleSystem* a = manager.getParticleSystem("data/particles/a.particles");
    ASSERT_EQ(a->subSystems.count(), 1);
    // Loading a reads b, whose P line leads back to a. The link is refused there, so the chain
    // stops at b instead of recursing without end.
    EXPECT_EQ(a->subSystems[0]->subSystems.count(), 0);
}

TEST_F(ParticleDefinition, theDemoEffectsRead) {
    // Switches from the temporary folder to the project's own data; TearDown puts the earlier base
    // folder back.
    KResource::setBaseFolder(testsupport::sourceDir().string());
    HoParticleSystem* sparks = manager.getParticleSystem("data/particles/sparks.particles");
    ASSERT_NE(sparks, nullptr);
    EXPECT_FALSE(sparks->unusable);
    EXPECT_TRUE(sparks->option('A') && sparks->option('B') && sparks->option('I'));
    EXPECT_TRUE(sparks->waveX);
    EXPECT_EQ(sparks->loopRestart, 300);
    auto* sheet = dynamic_cast<HoSceneImage*>(sparks->image.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_STREQ(sheet->name, "data/particles/spark.png");
    EXPECT_EQ(sheet->rows, 2);
    EXPECT_EQ(sheet->columns, 4);
    EXPECT_EQ(sheet->blendMode, 2);
    ASSERT_EQ(sparks->subSystems.count(), 1);
    const HoParticleSystem* smoke = sparks->subSystems[0];
    EXPECT_EQ(smoke->emitShape, 1);
    auto* puffs = dynamic_cast<HoAnimatedImage*>(smoke->image.get());
    ASSERT_NE(puffs, nullptr);
    EXPECT_EQ(puffs->animations.size(), 1u); // the definition was read ("default")
    EXPECT_TRUE(std::filesystem::exists(testsupport::sourceDir() / "data/particles/spark.png"));
    EXPECT_TRUE(std::filesystem::exists(testsupport::sourceDir() / "data/particles/smoke_04.png"));
}

} // namespace
