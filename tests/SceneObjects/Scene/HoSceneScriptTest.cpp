/*
 * Drives a gameplay hidden-object scene from the script side: once the backdrop and settings are
 * set up, variables are looked up by name and references are compiled and resolved against the
 * scene's elements. Resolving for writing yields the live member cell, and clearing the scene
 * drops the variables with the old context.
 */
#include "Core/Base/Names/HoNames.h"
#include "SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// The scene is what its script context sees: variables, elements and members go through it.
TEST(HoSceneScript, TheScriptContextReachesTheSceneItsVariablesAndElements) {
    testsupport::BaseFolder base(testsupport::sourceDir());
    FakeSceneHost host;
    HoScene& hall = host.addScene("hall");
    hall.folder = gameNames().intern("data/scenes/hall");
    hall.isGameplay = true;
    hall.isHo = true;
    hall.setupBackdrop();
    hall.applySettings();
    HoScriptContext* context = hall.scriptContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(hall.scriptKinds(), uint32_t(kSceneGameplay | kSceneHiddenObject));
    EXPECT_EQ(hall.findVariable("#scene")->value->asScene(), &hall);
    EXPECT_EQ(context->findOrCreateVariable("#layer"), hall.findVariable("#layer"));

    ESceneElement* door = hall.findElement("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(hall.findVariable("$door")->value->asElement(), door);
    door->touched = false;
    EValue reference;
    context->compileReference('v', "$door.x", &reference);
    // A write resolve marks the door touched, hence the reset to false above; otherwise a flag set
    // earlier would satisfy the check.
    EValue* x = context->resolveValue(&reference, kResolveWrite);
    EXPECT_TRUE(door->touched);
    EXPECT_EQ(x, door->getMember(gameNames().intern("x")));
    context->compileReference('v', "::$door.mark", &reference);
    ASSERT_NE(context->resolveValue(&reference, kResolveWrite), nullptr);
    // Passing false looks the property up without adding it, so the check cannot create what it
    // tests.
    EXPECT_NE(door->findProperty(gameNames().intern("mark"), false), nullptr);

    // Clearing the scene makes a new, empty context.
    hall.clear();
    EXPECT_NE(hall.scriptContext(), nullptr);
    EXPECT_EQ(hall.findVariable("$door"), nullptr);
}
