/*
 * Loads the demo's hall scene from the repository's own data and checks what the scene files
 * build: elements, parents, crops, masks, shaders and particles. Both tests go the same way: set
 * the folder, call setupBackdrop to read the scene, then applySettings to finish it. The counts
 * are exact, so a change to the hall's data has to be matched here.
 */
#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "SceneHostFixture.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// The demo's first location loads from the repository's data folder.
TEST(DemoHall, LoadsWithItsImagesGroupsAndMotion) {
    // File names in the test are relative to this folder, so it is set before anything loads.
    testsupport::BaseFolder base(testsupport::sourceDir());
    FakeSceneHost host;
    HoScene& hall = host.addScene("hall");
    hall.folder = gameNames().intern("data/scenes/hall");
    hall.setupBackdrop();
    hall.applySettings();
    // The two camera elements are added by applySettings, not by the file.
    ASSERT_EQ(hall.elements().count(), 13) << "11 from the file, CAMERA and CAMERA_IGNORE";
    ESceneElement* door = hall.findElement("door");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->renderable, nullptr);
    EXPECT_STREQ(door->renderable->name, "data/scenes/hall/door.png");
    EXPECT_EQ(door->hotspotCount, 1);
    EXPECT_EQ(hall.tracks().count(), 1) << "the door's opacity track";
    ESceneElement* lamp = hall.findElement("lamp");
    ASSERT_NE(lamp->motion, nullptr);
    EXPECT_EQ(static_cast<HoSceneImage*>(lamp->renderable.get())->cellWidth, 32);
    ESceneElement* glow = hall.findElement("niche_glow");
    // The same element serves as parent and as crop, two separate links that have to be set
    // independently.
    EXPECT_EQ(glow->parent, hall.findElement("crop_niche"));
    EXPECT_EQ(glow->cropElement, hall.findElement("crop_niche"));
    EXPECT_NE(hall.findElement("portal_library"), nullptr);
    EXPECT_NE(hall.findElement("scratch"), nullptr) << "a picture for scratching off";
    EXPECT_EQ(hall.updateList().count(), 12) << "and CAMERA_IGNORE; the camera updates CAMERA itself";
    // The window shimmers through its shader; its light shows through the "mask_" group's mask.
    ESceneElement* window = hall.findElement("shimmer");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->shader, nullptr);
    EXPECT_EQ(window->shader->paramCount(), 2);
    ESceneElement* mask = hall.findElement("mask_light");
    EXPECT_TRUE(mask->isMask);
    EXPECT_EQ(hall.findElement("window_light")->maskElement, mask);
}

// The lamp's sparks: an element named "sparks.particles" emits the demo's definition.
TEST(DemoHall, TheSparksElementEmits) {
    testsupport::BaseFolder base(testsupport::sourceDir());
    // Declared before the host, so the engine outlives the scene that uses it.
    HoEngine engine(nullptr);
    FakeSceneHost host;
    HoScene& hall = host.addScene("hall");
    hall.folder = gameNames().intern("data/scenes/hall");
    hall.setupBackdrop();
    hall.applySettings();
    ESceneElement* sparks = hall.findElement("sparks");
    ASSERT_NE(sparks, nullptr);
    ASSERT_TRUE(sparks->hasParticles);
    ASSERT_NE(sparks->particleSystem, nullptr);
    EXPECT_FALSE(sparks->particleSystem->unusable);
    EXPECT_EQ(sparks->particleSystem->subSystems.count(), 1);
    ASSERT_NE(sparks->particleInstance, nullptr);
    // Starts the element playing, as the check on play below confirms; the ticks come after it.
    hall.updateAllAnimations();
    EXPECT_EQ(sparks->play.number(), 1);
    // The first particle need not appear on the first tick, so the loop allows up to 60 and stops
    // as soon as one is alive.
    for (int i = 0; i < 60 && sparks->particleInstance->liveCount() == 0; ++i)
        sparks->tick();
    EXPECT_GT(sparks->particleInstance->liveCount(), 0);
}
