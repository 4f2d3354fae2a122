/*
 * Exercises a scene through its public calls, each test on a fake host of its own: settings,
 * members, name lookup, update order, cloning, clearing and group links. The settings variables
 * are there once applySettings has run, and the getters give fixed answers before that. Parent
 * names turn into pointers in setupBackdrop, which leaves the update list with parents ahead of
 * their children. Clearing ends the lifetime that weak handles check and leaves the scene ready to
 * be filled again.
 */
#include "Core/Base/Values/EWeak.h"
#include "Core/Base/Names/EWellKnownNames.h"
#include "Core/Base/Names/HoNames.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A missing variable gives -999, a value no row expects, so a failed lookup shows up as a failed
// comparison instead of a null dereference.
float variableNumber(HoScene& scene, const char* name) {
    HoSceneVariable* variable = scene.findVariable(name);
    return variable ? variable->value->number() : -999;
}

TEST(HoSceneSettings, DefaultsAndGameConfigValues) {
    struct Case {
        const char* config; // null: no game.cfg
        float backgroundA;
        float backgroundR;
        float backgroundFade;
    };
    // The first row gives the defaults. The plain config changes the fade alone, from 1 to 0.5,
    // and the background config changes alpha and red while the fade stays at 1, so a key that is
    // left out keeps its default.
    const Case cases[] = {
        {nullptr, 0.75f, 0, 1},
        {"fixtures/game_plain.cfg", 0.75f, 0, 0.5f},
        {"fixtures/game_background.cfg", 0.4f, 0.2f, 1},
    };
    for (const Case& c : cases) {
        // A new host for each row keeps one row's config out of the next. The config has to be
        // loaded before applySettings, which takes the values from it.
        FakeSceneHost host;
        if (c.config)
            host.loadGameConfig(c.config);
        HoScene& scene = host.addScene("settings");
        EXPECT_FALSE(scene.showsInventory()) << "unbound before applySettings";
        scene.applySettings();
        EXPECT_TRUE(scene.settingsApplied);
        EXPECT_FLOAT_EQ(variableNumber(scene, "#open_time"), 0.5f);
        EXPECT_FLOAT_EQ(variableNumber(scene, "#close_time"), 0.5f);
        EXPECT_FLOAT_EQ(variableNumber(scene, "#e_background_a"), c.backgroundA);
        EXPECT_FLOAT_EQ(variableNumber(scene, "#e_background_r"), c.backgroundR);
        EXPECT_FLOAT_EQ(variableNumber(scene, "#background_fade"), c.backgroundFade);
        EXPECT_TRUE(scene.showsInventory());
        EXPECT_EQ(scene.getMember(EName::main_group)->asGroup(), &scene.mainGroup);
        // The variable must exist yet hold nothing, so the two cases are checked apart; the assert
        // also guards the dereference that follows.
        ASSERT_NE(scene.findVariable("#background_music"), nullptr);
        EXPECT_TRUE(scene.findVariable("#background_music")->value->isNone()) << "no default";
    }
}

TEST(HoSceneSettings, LayerRoundsHalfAwayFromZero) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("layers");
    EXPECT_EQ(scene.getLayer(), 0) << "unbound";
    scene.applySettings();
    EValue* layer = scene.findVariable("#layer")->value;
    // Halves tell the rounding modes apart: truncation would give 1 and -1, and adding a half
    // before taking the floor would turn -1.5 into -1 instead of -2.
    layer->setNumber(1.5f);
    EXPECT_EQ(scene.getLayer(), 2);
    layer->setNumber(-1.5f);
    EXPECT_EQ(scene.getLayer(), -2);
    // Text has no layer number, so the getter returns 0 rather than the -2 left from the step
    // before.
    layer->setText("front");
    EXPECT_EQ(scene.getLayer(), 0);

    scene.findVariable("#no_inventory")->value->setNumber(1);
    EXPECT_FALSE(scene.showsInventory());
    // Text does not count as a set flag, whatever it says: the inventory shows again although the
    // value is not empty.
    scene.findVariable("#no_inventory")->value->setText("yes");
    EXPECT_TRUE(scene.showsInventory());

    // -1 stands for no forced pointer, which leaves 0 and up free as pointer numbers.
    EXPECT_EQ(scene.getForcedPointer(), -1);
    scene.findVariable("#e_forced_pointer")->value->setNumber(3);
    EXPECT_EQ(scene.getForcedPointer(), 3);
    EXPECT_FALSE(scene.isLockedOnOpen());
    // Created on demand, so this check does not depend on applySettings having made the variable.
    scene.findOrCreateVariable("#lock_on_open")->value->setNumber(1);
    EXPECT_TRUE(scene.isLockedOnOpen());
}

TEST(HoSceneMembers, SceneCellsAndPointer) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("members");
    host.pointerX = 40;
    host.pointerY = 30;
    EXPECT_EQ(scene.getMember(EName::name), &scene.nameCell);
    // With no camera set up, the host's pointer position comes through unchanged.
    EXPECT_EQ(scene.getMember(EName::pointer_x)->number(), 40);
    EXPECT_EQ(scene.getMember(EName::pointer_y)->number(), 30);
    EXPECT_EQ(scene.getMember(EName::x1), nullptr);

    // With a camera: "x", "y" and "scale" are its variables, and the pointer is given in scene
    // coordinates through a zoomed, panned and turned view.
    scene.camera.init(&scene);
    // Binding makes the camera variables that the next lines dereference, so it has to follow init
    // and come before them.
    scene.camera.bind();
    EXPECT_EQ(scene.getMember(EName::x), scene.findVariable("#CAMERA_X")->value);
    EXPECT_EQ(scene.getMember(EName::y), scene.findVariable("#CAMERA_Y")->value);
    EXPECT_EQ(scene.getMember(EName::scale), scene.findVariable("#CAMERA_SCALE")->value);
    scene.camera.viewScale = 2;
    scene.camera.viewOffsetX = 12;
    scene.camera.viewAngle = 30;
    float x = 40, y = 30;
    scene.camera.screenToScene(x, y);
    // Guards the two checks below: if the view left the point at 40, 30, they would pass even for
    // a getMember that ignored the camera.
    ASSERT_GT(std::abs(x - 40) + std::abs(y - 30), 1) << "the view moves the point";
    EXPECT_FLOAT_EQ(scene.getMember(EName::pointer_x)->number(), x);
    EXPECT_FLOAT_EQ(scene.getMember(EName::pointer_y)->number(), y);
}

TEST(HoSceneFinders, NeverInternedNamesFindNothingAndAddNothing) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("finders");
    ESceneElement& door = addElement(scene, "door");
    addElement(scene, "door");
    EXPECT_EQ(scene.findElement("door"), &door) << "the first of a name wins";
    EXPECT_EQ(scene.findElement(nullptr), nullptr);
    // The count is taken before the failed lookups. A finder that interned its argument would
    // still return null but would grow the name table with each unknown name.
    int names = gameNames().count();
    EXPECT_EQ(scene.findElement("finders_never_interned_name"), nullptr);
    EXPECT_EQ(scene.findGroup("finders_never_interned_group"), nullptr);
    EXPECT_EQ(gameNames().count(), names);
}

TEST(HoSceneTree, UpdateListPutsParentsFirstAndCyclesLast) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("tree");
    ESceneElement& child = addElement(scene, "child");
    ESceneElement& loopA = addElement(scene, "loop_a");
    ESceneElement& loopB = addElement(scene, "loop_b");
    ESceneElement& self = addElement(scene, "self");
    ESceneElement& root = addElement(scene, "root");
    child.parentName = gameNames().intern("root");
    loopA.parentName = gameNames().intern("loop_b");
    loopB.parentName = gameNames().intern("loop_a");
    self.parentName = self.name;
    // Resolves the parent names. An element that names itself gets no parent and so counts as a
    // root. The child was added before its root and has to wait for it, while the two loop
    // elements wait for each other and end up last.
    scene.setupBackdrop();
    EXPECT_EQ(self.parent, nullptr);
    EXPECT_EQ(child.parent, &root);
    const ESceneElement* expected[] = {&self, &root, &child, &loopA, &loopB};
    ASSERT_EQ(scene.updateList().count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scene.updateList()[i], expected[i]) << i;

    // Re-parenting root under self moves root and then child behind self.
    root.parent = &self;
    // The list goes from self, root, child, loop_a, loop_b to self, loop_a, loop_b, root, child:
    // the moved element goes to the end and its child follows it, which keeps parents first.
    scene.reorderElementTree(&root);
    EXPECT_EQ(scene.updateList()[3], &root);
    EXPECT_EQ(scene.updateList()[4], &child);
    // A cycle ends too.
    scene.reorderElementTree(&loopA);
    // Moving loop_a brings loop_b along, and the walk stops there instead of moving loop_a again.
    // The count of 5 below shows that nothing was lost or listed twice.
    EXPECT_EQ(scene.updateList()[3], &loopA);
    EXPECT_EQ(scene.updateList()[4], &loopB);
    EXPECT_EQ(scene.updateList().count(), 5);
}

TEST(HoSceneClone, CloneIsListedAndDiesWithTheScene) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("clones");
    ESceneElement& source = addElement(scene, "vase:vase.png");
    // Each of these differs from what a new element is expected to have, so the checks below can
    // tell a copied value from a reset one: x keeps its 25, while touched and noSerialize go back
    // to false and 0.
    source.touched = true;
    source.noSerialize.setNumber(1);
    source.x.setNumber(25);
    source.findProperty("loop", true);
    ESceneElement* clone = scene.cloneElement(&source, "vase_copy");
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->name, "vase_copy");
    EXPECT_STREQ(clone->nameCell.text(), "vase_copy");
    EXPECT_EQ(clone->shortName, nullptr);
    EXPECT_EQ(clone->noSerialize.number(), 0);
    EXPECT_FALSE(clone->touched);
    EXPECT_EQ(clone->x.number(), 25);
    // The self cell must name the clone; copied as it stands, it would lead scripts back to the
    // source.
    EXPECT_EQ(clone->selfCell.asElement(), clone);
    EXPECT_EQ(clone->properties().count(), 0) << "named properties are not copied";
    EXPECT_EQ(scene.elements()[scene.elements().count() - 1], clone);
    EXPECT_EQ(scene.updateList()[scene.updateList().count() - 1], clone);
    EXPECT_EQ(scene.findElement("vase_copy"), clone);
    host.scenes.clear(); // both elements go with the pool, once each (ASan)
}

TEST(HoSceneClear, ClearEmptiesTheSceneAndForgetsSettings) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("cleared");
    addElement(scene, "door");
    scene.applySettings();
    scene.clear();
    EXPECT_EQ(scene.elements().count(), 0);
    EXPECT_EQ(scene.findElement("door"), nullptr);
    EXPECT_EQ(scene.findVariable("#open_time"), nullptr);
    // The bindings went with the variables, so the getter answers as it did before applySettings.
    EXPECT_FALSE(scene.showsInventory());
    addElement(scene, "door");
    EXPECT_NE(scene.findElement("door"), nullptr) << "the scene loads again after clear";
}

// A handle into the scene (from another scene, an effect, a pending block) lets go at the
// clear, the scene's own or a reload's; one taken afterwards holds.
TEST(HoSceneClear, HandlesTakenBeforeAClearReadNull) {
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "clear");
        FakeSceneHost host;
        HoScene& scene = host.addScene("cleared");
        ESceneElement* door = &addElement(scene, "door");
        // The handle pairs the element with the scene's lifetime at this moment. Its validity
        // hangs on that lifetime and not on the address, which a later element could reuse.
        const EWeak<ESceneElement> kept(door, scene.lifetime());
        EXPECT_EQ(kept.get(), door);
        if (reload) {
            // The reload path clears in two calls, and the handle is read after both.
            scene.clearForReload();
            scene.dropRetired();
        } else {
            scene.clear();
        }
        EXPECT_EQ(kept.get(), nullptr);
        ESceneElement* again = &addElement(scene, "door");
        EXPECT_EQ(EWeak<ESceneElement>(again, scene.lifetime()).get(), again);
    }
}

TEST(HoSceneGroups, CropAndMaskLinks) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("groups");
    ESceneElement& window = addElement(scene, "crop_window");
    ESceneElement& member = addElement(scene, "member");
    ESceneGroup crop;
    crop.init(&scene, "crop_window");
    crop.members.append(&member);
    // The link goes by name: the group called crop_window makes the element of the same name the
    // crop of its members.
    crop.linkCropAndMask();
    EXPECT_EQ(member.cropElement, &window);

    ESceneGroup mask;
    mask.init(&scene, "mask_hole");
    mask.members.append(&member);
    addElement(scene, "mask_hole");
    mask.linkCropAndMask();
    EXPECT_EQ(member.maskElement, nullptr) << "a mask element without an image masks nothing";

    ESceneGroup missing;
    missing.init(&scene, "crop_missing");
    missing.members.append(&window);
    // No element has this group's name, so the member's crop stays null.
    missing.linkCropAndMask();
    EXPECT_EQ(window.cropElement, nullptr);
    EXPECT_EQ(scene.mainGroup.name, gameNames().findName("*"));
    // The main group holds crop_window, member and mask_hole; being a member of other groups does
    // not take an element out of it.
    EXPECT_EQ(scene.mainGroup.members.count(), 3);
}

} // namespace
