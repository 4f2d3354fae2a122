/*
 * Checks the script that an element generates for itself from its name prefix: portals, zoom zones
 * and hidden objects. The fixture registers a small command table, points the resource folder at
 * the test scripts and builds three linked scenes. Its generate() adds an element, lets it write
 * its tasks, then binds and initialises the scene script, so the tests can read the result from
 * element fields, scene variables and script tasks. The last test goes without that path, because
 * refused names must leave the script empty.
 */
#include "Core/Base/Names/HoNames.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace {

void cmdSet(HoScriptContext& context, HoScriptCommand& command) {
    // A cell that can't be resolved for writing skips the assignment, so the value isn't read
    // either.
    if (EValue* cell = context.resolveValue(command.parameter(0), kResolveWrite))
        cell->assign(context.resolveValue(command.parameter(1), kResolveRead));
}

void cmdNothing(HoScriptContext&, HoScriptCommand&) {}

// The row with the empty name closes the table, which is why registration passes -1 instead of a
// row count.
HoScriptCommandDescription gRows[] = {
    {kCommandInclude, "include", "x", cmdNothing},
    {kCommandInit, "init", "B", nullptr},
    {kCommandPlain, "set", "v*", cmdSet},
    {kCommandTask, "task", "xvb", nullptr},
    {kCommandTask, "action", "xvb", nullptr},
    {kCommandPlain, "", "", nullptr},
};

struct DefaultTasks : ::testing::Test {
    testsupport::BaseFolder keptBase;
    FakeSceneHost host;
    HoScene& office = host.addScene("office");
    HoScene& street = host.addScene("street");
    HoScene& desk = host.addScene("office_zz_desk");

    void SetUp() override {
        // SetUp runs before each test but the registry is shared by the whole process, so the
        // table goes in once.
        static std::once_flag once;
        std::call_once(once, [] { HoScriptRegistry::registerTable(gRows, -1); });
        KResource::setBaseFolder((testsupport::sourceDir() / "tests/SceneObjects/fixtures/defaulttasks").string());
        office.isGameplay = true;
        desk.parent = &office;
        desk.isZoomZone = true;
        KLog::clear();
    }
    // The element's default tasks, then the bind and init passes of its scene.
    ESceneElement& generate(HoScene& scene, const char* fullName) {
        // The order matters: the tasks must be in the script before bind() and runInit(), since
        // the variables the tests read are set when init runs.
        ESceneElement& element = addElement(scene, fullName);
        element.generateDefaultTasks();
        scene.scriptContext()->bind();
        scene.scriptContext()->runInit();
        return element;
    }
    static float number(HoScene& scene, const char* variable) {
        HoSceneVariable* found = scene.findVariable(variable);
        // A missing variable gives -1, which a test can tell from the 1 that an included body
        // sets.
        return found ? EValue::readNumber(found->value) : -1;
    }
    static const char* firstStatement(HoScene& scene) {
        const auto& commands = scene.scriptContext()->topBlock()->commands;
        return commands.isEmpty() ? "" : commands[0]->name();
    }
};

} // namespace

TEST_F(DefaultTasks, PortalsLinkTheirSceneAndPointer) {
    ESceneElement& door = generate(office, "portal_street:back");
    EXPECT_EQ(door.portalScene, &street);
    EXPECT_EQ(door.findProperty("portal_scene", false)->value.asScene(), &street);
    EXPECT_EQ(door.findProperty("pointer_index", false)->value.number(), 7);
    EXPECT_TRUE(door.portalBack);
    EXPECT_STREQ(firstStatement(office), "action");
    EXPECT_EQ(number(office, "#made_portal"), 1) << "the shared body is included";
    HoScriptTask* task = office.scriptContext()->findOrCreateTask("portal_street");
    EXPECT_EQ(task->getMember(gameNames().intern("scene"))->asScene(), &street);

    // Not a door outside a top-level gameplay scene or a zoom zone.
    ESceneElement& plain = generate(street, "portal_office");
    // Street is neither gameplay nor a zoom zone, so the name alone links nothing, and -1 shows
    // that the shared body never ran here.
    EXPECT_EQ(plain.portalScene, nullptr);
    EXPECT_EQ(number(street, "#made_portal"), -1);
}

TEST_F(DefaultTasks, ZoomZonesGetTheirTaskAndParent) {
    ESceneElement& zone = generate(office, "zz_desk");
    // The target is found by joining names: scene "office" and element "zz_desk" give
    // "office_zz_desk".
    EXPECT_EQ(zone.zoomScene, &desk);
    EXPECT_EQ(zone.findProperty("zz_scene", false)->value.asScene(), &desk);
    HoScriptTask* task = desk.findVariable("#zz_task")->value->asTask();
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->name, "zz_desk");
    EXPECT_EQ(number(office, "#made_zz"), 1);

    // From a hidden-object scene the zoom zone hangs under it.
    HoScene& attic = host.addScene("attic");
    attic.isHo = true;
    HoScene& shelf = host.addScene("attic_zz_shelf");
    generate(attic, "zz_shelf");
    // Nothing in the test sets this parent; generating the zone's tasks does.
    EXPECT_EQ(shelf.parent, &attic);
}

TEST_F(DefaultTasks, HiddenObjectElementsGetRecordsAndNeedTheirTexts) {
    HoScene& attic = host.addScene("attic");
    attic.isHo = true;
    ESceneElement& cup = generate(attic, "ho_cup");
    EXPECT_NE(cup.hoInfo, nullptr);
    EXPECT_EQ(cup.hoInfo->picked, &cup);
    EXPECT_NE(KLog::contents().find("Error: hidden object ho_cup has no text: localization key ho_cup is missing"),
              std::string::npos);
    EXPECT_NE(generate(attic, "picked_ho_cup").hoInfo, nullptr);
    EXPECT_NE(generate(attic, "target_cup").hoInfo, nullptr);
    // Without one of the prefixes the same word gets no record.
    EXPECT_EQ(generate(attic, "cup").hoInfo, nullptr);

    // A top-level scene's "ho_" element opens the hidden-object scene named after it.
    HoScene& officeHo = host.addScene("office_ho_drawer");
    ESceneElement& drawer = generate(office, "ho_drawer");
    EXPECT_EQ(drawer.hoScene, &officeHo);
    // Both scenes hold the very same task object, not two tasks of one name.
    EXPECT_EQ(officeHo.findVariable("#ho_task")->value->asTask(), office.scriptContext()->findOrCreateTask("ho_drawer"));
    EXPECT_EQ(number(office, "#made_ho"), 1);
}

TEST_F(DefaultTasks, NamesThatWouldWriteScriptAreRefused) {
    for (const char* name : {"portal_a}b", "portal_a b", "portal_a\"b", "portal_$b", "portal_#b", "portal_a\nb"}) {
        KLog::clear();
        // A fresh host for each name keeps the command list empty beforehand, so an empty list
        // afterwards belongs to this name.
        FakeSceneHost local;
        HoScene& scene = local.addScene("hall");
        // The scene qualifies for portals, which leaves the name as the reason for the refusal.
        scene.isGameplay = true;
        ESceneElement& element = addElement(scene, name);
        element.generateDefaultTasks();
        EXPECT_TRUE(scene.scriptContext()->topBlock()->commands.isEmpty()) << name;
        EXPECT_NE(KLog::contents().find("Name not usable in a script"), std::string::npos) << name;
    }
}
