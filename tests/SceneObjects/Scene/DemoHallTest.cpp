#include "Core/Base/HoNames.h"
#include "Platform/Files/KResource.h"
#include "SceneHostFixture.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// The demo's first location loads from the repository's data folder.
TEST(DemoHall, LoadsWithItsImagesGroupsAndMotion) {
    KResource::setBaseFolder(testsupport::sourceDir().string());
    FakeSceneHost host;
    HoScene& hall = host.addScene("hall");
    hall.folder = gameNames().intern("data/scenes/hall");
    hall.setupBackdrop();
    hall.applySettings();
    ASSERT_EQ(hall.elements().count(), 9);
    ESceneElement* door = hall.findElement("door");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->renderable, nullptr);
    EXPECT_STREQ(door->renderable->name, "data/scenes/hall/door.png");
    EXPECT_EQ(door->hotspotCount, 1);
    EXPECT_EQ(hall.tracks().count(), 1) << "the door's opacity track";
    ESceneElement* lamp = hall.findElement("lamp");
    ASSERT_NE(lamp->motion, nullptr);
    EXPECT_EQ(static_cast<HoSceneImage*>(lamp->renderable)->cellWidth, 32);
    ESceneElement* glow = hall.findElement("niche_glow");
    EXPECT_EQ(glow->parent, hall.findElement("crop_niche"));
    EXPECT_EQ(glow->cropElement, hall.findElement("crop_niche"));
    EXPECT_NE(hall.findElement("portal_library"), nullptr);
    EXPECT_EQ(hall.updateList().count(), 9);
    // The window shimmers through its shader; its light shows through the "mask_" group's mask.
    ESceneElement* window = hall.findElement("shimmer");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->shader, nullptr);
    EXPECT_EQ(window->shader->paramCount(), 2);
    ESceneElement* mask = hall.findElement("mask_light");
    EXPECT_TRUE(mask->isMask);
    EXPECT_EQ(hall.findElement("window_light")->maskElement, mask);
}
