/*
 * Checks that linking an element to a parent and unlinking it again leaves it at the same place
 * and angle on screen, and that pointless or circular links change nothing. The first test runs
 * one link and unlink round for each of several parent arrangements. Screen placements are
 * computed values, so place() has to run after every change before onScreen() is read.
 */
#include "Core/App/HoTrig.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using scenecommands::SceneStage;

namespace {

// Every placement brought up to date, parents first.
void place(SceneStage& stage) {
    // One pass is enough only because a parent stands ahead of its children in this list; a child
    // updated first would build on its parent's old placement.
    for (ESceneElement* element : stage.scene->updateList())
        element->updateTransform();
}

// Scale and depth are not part of the comparison.
struct Placement {
    float x, y, angle;
};

Placement onScreen(const ESceneElement& element) {
    return {element.transform.x.number(), element.transform.y.number(), element.transform.angle.number()};
}

// The tolerance allows for float rounding. Angles are compared as plain numbers without wrapping,
// so 370 and 10 degrees count as different.
void expectNear(const Placement& actual, const Placement& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.angle, expected.angle, 1e-3) << what;
}

} // namespace

TEST(HoLinkCommands, linkAndUnlinkKeepTheElementWhereItIsOnScreen) {
    struct Case {
        const char* name;
        std::function<void(SceneStage&)> arrange;
    };
    const Case cases[] = {
        {"moved", [](SceneStage& s) { s.element("shelf").x.setNumber(100), s.element("shelf").y.setNumber(-40); }},
        {"rotated", [](SceneStage& s) { s.element("shelf").angle.setNumber(30); }},
        {"scaled",
         [](SceneStage& s) {
             s.element("shelf").sx.setNumber(2);
             s.element("shelf").sy.setNumber(0.5f);
             s.element("shelf").angle.setNumber(-20);
         }},
        {"nested twice",
         [](SceneStage& s) {
             s.element("shelf").parent = &s.element("vase");
             s.element("vase").parent = &s.element("plate");
             s.element("vase").angle.setNumber(45);
             s.element("vase").x.setNumber(12);
             s.element("plate").sx.setNumber(1.5f);
             s.element("plate").y.setNumber(70);
             s.element("shelf").angle.setNumber(10);
             // The parents above were assigned directly, so the tree has to be put in order, plate
             // before vase before shelf, before place() walks it.
             s.scene->reorderElementTree(&s.element("plate"));
         }},
        {"forced",
         [](SceneStage& s) {
             s.element("shelf").angle.setNumber(30);
             ESceneElement& box = s.element("box");
             box.forcedPosition = box.forcedAngle = true;
             // The forced values equal the box's own 40, 60 and 15.
             box.forcedX = 40, box.forcedY = 60, box.forcedAngleValue = 15;
         }},
        {"relative depth",
         [](SceneStage& s) {
             s.element("shelf").z.setNumber(5);
             s.element("box").z.setNumber(8);
             s.element("shelf").angle.setNumber(90);
         }},
    };
    // Must come before the first transform that involves an angle.
    buildTrigTables();
    for (const Case& row : cases) {
        SceneStage stage;
        ESceneElement& box = stage.element("box");
        // Set before the row's own arrangement, which can then add to or override it.
        box.x.setNumber(40), box.y.setNumber(60), box.angle.setNumber(15);
        row.arrange(stage);
        place(stage);
        const Placement before = onScreen(box);
        stage.run("init {\n link_element $box $shelf\n}\n");
        // Without this stop, a link that did nothing would pass the comparison below, since an
        // unlinked box does not move.
        ASSERT_EQ(box.parent, &stage.element("shelf")) << row.name;
        place(stage);
        expectNear(onScreen(box), before, std::string(row.name) + " linked");
        stage.runAlone("init {\n unlink_element $box\n}\n");
        EXPECT_EQ(box.parent, nullptr);
        place(stage);
        // Compared with the placement from before the link, not the linked one, so small shifts of
        // the two commands cannot add up unnoticed.
        expectNear(onScreen(box), before, std::string(row.name) + " unlinked");
    }
}

TEST(HoLinkCommands, linkingToTheOwnParentItselfOrADescendantChangesNothing) {
    SceneStage stage;
    ESceneElement& box = stage.element("box");
    ESceneElement& shelf = stage.element("shelf");
    box.parent = &shelf;
    box.x.setNumber(3);
    // Five commands that must have no effect: the present parent, the element itself, its own
    // child, a missing parent, and unlinking an element that has none. Only the link to the child
    // reports an error, and x stays 3 because linking to the present parent does not work out the
    // position again.
    stage.run("init {\n link_element $box $shelf\n link_element $box $box\n link_element $shelf $box\n"
              " link_element $box $nothing\n unlink_element $shelf\n}\n");
    EXPECT_EQ(box.parent, &shelf);
    EXPECT_EQ(shelf.parent, nullptr);
    EXPECT_EQ(box.x.number(), 3);
    EXPECT_EQ(stage.takeErrors().size(), 1u) << "the descendant is refused as set_parent refuses it";
}
