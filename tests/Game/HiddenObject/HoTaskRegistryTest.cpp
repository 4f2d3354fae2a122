/*
 * Checks the records that tell which tasks of each scene are open, along their whole path: read
 * from a document, linked to the script's tasks, written back, and searched for the nearest open
 * task. A record holds a string of digits, the task's own state first and then one for each
 * sub-task, with a second string of the same layout for the no-hint marks. The search walks from
 * scene to scene through the records that point at another scene. It marks the scenes it visits
 * for the current tick, so each new search needs a new tick.
 */
#include "Content/ContentFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoTaskDataDocument.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Hints/HoTaskData.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/ETaskInfo.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// Three locations (hall with a close-up, garden, cellar) and two items.
class TaskRegistry : public ::testing::Test {
protected:
    // All files are written before the engine starts, since the scenes and their scripts are taken
    // from them at that point. The close-up lies in a folder below the hall, and its scene is
    // found under the joined name "hall_zz_desk".
    void SetUp() override {
        fixture.writeSet("scenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n",
                         {"data/c/scenes/hall/hall", "data/c/scenes/hall/zz_desk/zz_desk",
                          "data/c/scenes/garden/garden", "data/c/scenes/cellar/cellar"});
        fixture.write("data/c/inventory/inventory.cfg", "key\nrope\n");
        fixture.write("data/c/scenes/hall/hall.scene", "O lamp\nW 10\nH 10\nO vase\nW 10\nH 10\n");
        // The task starts on the lamp, and the init block adds the vase, which makes two sub-tasks
        // and so three digits. The action on the same lamp is there to show that actions are left
        // out when a scene is written.
        fixture.write("data/c/scenes/hall/hall.script",
                      "task light $lamp $vase {\n on_click 0 { }\n}\n"
                      "action look $lamp {\n on_click 0 { }\n}\n"
                      "init {\n enable @light\n task_add @light $vase\n}\n");
        // A task over 120 elements, more than a record can hold.
        std::string cellarScene, group = "C all\n";
        // Each element is both defined in the scene and entered in the group "all", through which
        // the script adds all 120 to the task in one call.
        for (int i = 0; i < 120; ++i) {
            cellarScene += "O e" + std::to_string(i) + "\nW 1\nH 1\n";
            group += "c e" + std::to_string(i) + "\n";
        }
        fixture.write("data/c/scenes/cellar/cellar.scene", cellarScene + group);
        fixture.write("data/c/scenes/cellar/cellar.script",
                      "task many $e0 {\n on_click 0 { }\n}\ninit {\n task_add @many $$all\n}\n");
        fixture.startEngine();
        content = &fixture.current();
        hall = content->scenes().findScene("hall");
        desk = content->scenes().findScene("hall_zz_desk");
        garden = content->scenes().findScene("garden");
        cellar = content->scenes().findScene("cellar");
        ASSERT_TRUE(hall && desk && garden && cellar);
    }

    // Reads a document into the scene's registry.
    void read(HoScene* scene, const std::string& xml) {
        // The document lives only for this call, so a scene must hold nothing that points into it
        // afterwards.
        HoTaskDataDocument document(content->saveResolver());
        ASSERT_TRUE(document.document.load_string(xml.c_str()));
        // Loading the text fills only the XML tree; the root has to be pointed at its top node by
        // hand before the registry can read from it.
        document.root = document.document.first_child();
        HoTaskRegistry::readScene(document, &content->host(), *scene);
    }
    // Adds a record directly, without a document. Left out, the no-hint marks become one 0 for
    // each digit, so "0202" gets "0000" and every sub-task may be hinted. The reference returned
    // stays good while more records are added, because each is allocated on its own, but not once
    // its record is removed.
    ETaskInfo& record(HoScene* scene, const char* name, const std::string& states, HoScene* target = nullptr,
                      const std::string& noHint = "") {
        scene->taskRegistry.push_back(std::make_unique<ETaskInfo>());
        ETaskInfo& made = *scene->taskRegistry.back();
        made.name = gameNames().intern(name);
        made.states = states;
        made.noHint = noHint.empty() ? std::string(states.size(), '0') : noHint;
        made.scene = target;
        return made;
    }
    HoTaskRegistry::Result search(HoScene* start) {
        // A new tick makes the marks of an earlier search stale. Without it a second search in the
        // same test would find every scene already visited.
        content->tickState().countTick();
        HoTaskRegistry::Result result;
        HoTaskRegistry::findNearestOpenTask(content->tickState(), *start, result);
        return result;
    }

    ContentFixture fixture;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
    HoScene* desk = nullptr;
    HoScene* garden = nullptr;
    HoScene* cellar = nullptr;
};

} // namespace

TEST_F(TaskRegistry, ReadingFillsRecordsOrderedByTypeAndMendsShortData) {
    // The first node names the garden as root, so its "hall" is passed over although the name
    // fits. In the second, "light" has four states but two no-hint digits, "portal_garden" stands
    // ahead of records it must end up behind, and several names lead to no scene.
    read(hall, R"(<TasksData>
  <Scene RootSceneName="garden"><hall><Task Name="wrong_root" States="2"/></hall></Scene>
  <Scene RootSceneName="hall"><hall SkipStarted="1">
    <Task Name="portal_garden" States="2" TaskType="3"/>
    <Task Name="zz_desk" States="22" TaskType="2"/>
    <Task Name="light" States="0202" ElementsNoHintable="01"><InventoryItem Name="key"/><InventoryItem Name="nothing"/></Task>
    <Task Name="portal_" States="2" TaskType="3"/>
    <Task Name="portal_attic" States="2" TaskType="3"/>
    <Task Name="short" TaskType="2"/>
  </hall></Scene></TasksData>)");
    EXPECT_TRUE(hall->skipStarted);
    struct Expected {
        const char* name;
        const char* states;
        const char* noHint;
        int type;
        HoScene* scene;
    };
    // Records whose scene is missing (no such location, a name no longer than the door
    // prefix) are ordinary tasks and come first with the others, in document order.
    const Expected expected[] = {
        {"light", "0202", "0111", 1, nullptr},   {"portal_", "2", "0", 1, nullptr},
        {"portal_attic", "2", "0", 1, nullptr},  {"short", "", "", 1, nullptr},
        {"zz_desk", "22", "00", 2, desk},        {"portal_garden", "2", "0", 3, garden},
    };
    ASSERT_EQ(hall->taskRegistry.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ETaskInfo& got = *hall->taskRegistry[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(got.name, expected[i].name);
        EXPECT_EQ(got.states, expected[i].states);
        EXPECT_EQ(got.noHint, expected[i].noHint);
        EXPECT_EQ(HoTaskRegistry::taskType(got), expected[i].type);
        EXPECT_EQ(got.scene, expected[i].scene);
    }
    // Two items were listed, but no item is called "nothing", so that entry is dropped and only
    // the key remains.
    ASSERT_EQ(hall->taskRegistry[0]->items.count(), 1);
    EXPECT_EQ(hall->taskRegistry[0]->items[0], content->inventory().findItemNamed("key"));
    // The init pass links the task to its record, so its state changes reach the digits.
    EXPECT_EQ(hall->findTaskInfo(gameNames().findName("light")), hall->taskRegistry[0].get());

    // A document without the scene's node leaves the registry alone.
    read(garden, "<TasksData><Scene RootSceneName=\"hall\"/></TasksData>");
    EXPECT_TRUE(garden->taskRegistry.empty());
}

TEST_F(TaskRegistry, WritingThenReadingGivesTheRecordsBack) {
    // Three digits for the task and its two sub-tasks. The rope appears only here and not in the
    // script, so finding it again at the end shows that writing takes the items from the linked
    // record.
    read(hall, R"(<TasksData><Scene RootSceneName="hall"><hall>
        <Task Name="light" States="000"><InventoryItem Name="rope"/></Task></hall></Scene></TasksData>)");
    HoScriptContext& script = *hall->scriptContext();
    HoScriptTask* light = script.findOrCreateTask("light");
    ASSERT_EQ(light->taskInfo, hall->findTaskInfo(light->name)); // linked by the read
    ASSERT_EQ(light->subTasks.count(), 2);
    // These three changes are made to the live task, element and variable, not to the record, so
    // the document has to pick them up from there.
    light->subTasks[1]->setState(kTaskCompleted);
    hall->findElement("vase")->noHint.setNumber(1);
    hall->findOrCreateVariable("#skip_started")->value->setNumber(1);

    HoTaskDataDocument document(content->saveResolver());
    HoTaskRegistry::writeScene(document, *hall);
    HoTaskRegistry::writeScene(document, *hall); // replaces, never repeats, the node
    ASSERT_EQ(std::distance(document.root.children().begin(), document.root.children().end()), 1);

    // Cleared so that the old records and flag cannot pass for ones read back.
    hall->taskRegistry.clear();
    hall->skipStarted = false;
    HoTaskRegistry::readScene(document, &content->host(), *hall);
    EXPECT_TRUE(hall->skipStarted);
    // Actions are not written; tasks are, with their sub-tasks' states and no-hint marks.
    ASSERT_EQ(hall->taskRegistry.size(), 1u);
    const ETaskInfo& got = *hall->taskRegistry[0];
    EXPECT_STREQ(got.name, "light");
    // The first two digits are whatever the states are at this moment; only the last is fixed, as
    // the sub-task completed above. States 2 and 2 would give "224".
    const std::string live = {char('0' + light->state), char('0' + light->subTasks[0]->state), '4'};
    EXPECT_EQ(got.states, live);
    // Only the vase, the second sub-task, was marked, which puts the 1 in the third place.
    EXPECT_EQ(got.noHint, "001");
    EXPECT_EQ(HoTaskRegistry::taskType(got), 1);
    ASSERT_EQ(got.items.count(), 1);
    EXPECT_EQ(got.items[0], content->inventory().findItemNamed("rope"));
}

TEST_F(TaskRegistry, ATaskOfMoreThan99SubTasksKeepsItsFirst100Digits) {
    // With the task's own digit in front, 100 sub-tasks would need 101 digits, so the limit is
    // sure to be reached.
    ASSERT_GE(cellar->scriptContext()->findOrCreateTask("many")->subTasks.count(), 100);
    HoTaskDataDocument document(content->saveResolver());
    HoTaskRegistry::writeScene(document, *cellar);
    const pugi::xml_node task = document.root.child("Scene").child("cellar").child("Task");
    EXPECT_EQ(std::string(task.attribute("States").value()).size(), 100u);
}

TEST_F(TaskRegistry, TheSearchFindsTheNearestOpenTask) {
    // "0202": the sub-tasks count, not the task's own digit.
    record(cellar, "crate", "0202", nullptr, "0110");
    record(garden, "portal_cellar", "2", cellar);
    record(hall, "portal_garden", "2", garden);
    HoTaskRegistry::Result result = search(hall);
    EXPECT_EQ(result.scene, cellar);
    // One door from the hall to the garden and one from there to the cellar. The scene to go
    // through is the first step of the way, not the last.
    EXPECT_EQ(result.depth, 2);
    EXPECT_EQ(result.via, garden);

    // Every scene is marked for this tick: a second search finds nothing.
    HoTaskRegistry::Result again;
    // Called directly, because the helper would start a new tick and wipe out the effect being
    // tested.
    HoTaskRegistry::findNearestOpenTask(content->tickState(), *hall, again);
    EXPECT_EQ(again.scene, nullptr);

    // With both open sub-tasks not hintable there is nothing to do in the cellar.
    cellar->taskRegistry[0]->noHint = "0111";
    EXPECT_EQ(search(hall).scene, nullptr);

    // A task without sub-tasks is examined at position 0.
    record(cellar, "door", "2");
    EXPECT_EQ(search(hall).scene, cellar);

    // A task needing an item waits until all of it is in hand.
    cellar->taskRegistry.pop_back();
    HoInventoryItem* rope = content->inventory().findItemNamed("rope");
    record(cellar, "tie", "2").items.append(rope);
    EXPECT_EQ(search(hall).scene, nullptr);
    rope->pick(1, 0);
    EXPECT_EQ(search(hall).scene, cellar);
}

TEST_F(TaskRegistry, ChildScenesCountAsTheirLocationAndSkipStartedIsATarget) {
    record(garden, "portal_hall", "2", hall);
    record(hall, "zz_desk", "2", desk);
    record(desk, "drawer", "2");
    HoTaskRegistry::Result result = search(garden);
    EXPECT_EQ(result.scene, desk);
    // The way leads through the hall into its close-up, but entering a close-up adds no step, so
    // the depth stays that of the hall.
    EXPECT_EQ(result.depth, 1);
    EXPECT_EQ(result.via, hall);

    desk->taskRegistry.clear();
    // The records that lead to the hall and the desk are open themselves, yet they are only ways
    // through: with nothing to do at the far end there is no target.
    EXPECT_EQ(search(garden).scene, nullptr);
    hall->skipStarted = true;
    result = search(garden);
    EXPECT_EQ(result.scene, hall);
    EXPECT_EQ(result.depth, 1);
}

TEST(TaskData, InitReadsTheShippedTaskDataInXmlMode) {
    ContentFixture fixture;
    fixture.writeSet("serialization.xml=1\nscenes.paths.gameplay=scenes/\n",
                     {"data/c/scenes/hall/hall", "data/c/scenes/garden/garden"});
    // The record names the hall by its door, so the hall must already exist when the document is
    // read. The garden alone has a node, and the hall's registry stays empty.
    fixture.write("data/c/tasks_data.xml", "<TasksData><Scene RootSceneName=\"garden\"><garden>"
                                           "<Task Name=\"portal_hall\" States=\"2\" TaskType=\"3\"/>"
                                           "</garden></Scene></TasksData>");
    fixture.startEngine();
    HoContent& content = fixture.current();
    HoScene* garden = content.scenes().findScene("garden");
    ASSERT_EQ(garden->taskRegistry.size(), 1u);
    EXPECT_EQ(garden->taskRegistry[0]->scene, content.scenes().findScene("hall"));
    EXPECT_TRUE(content.scenes().findScene("hall")->taskRegistry.empty());
}

// A profile's saved task data wins over the shipped one, which wins over the scenes' own tasks.
TEST_F(TaskRegistry, TheSavedTaskDataWinsOverTheShippedOne) {
    // Both files describe the same scene and differ only in the task's name, which therefore tells
    // which one was read.
    const auto file = [](const char* task) {
        return std::string("<TasksData><Scene RootSceneName=\"garden\"><garden><Task Name=\"") + task +
               "\" States=\"0\" TaskType=\"1\"/></garden></Scene></TasksData>";
    };
    // The engine is already running at this point, so these files can only reach the registry
    // through the reads below.
    fixture.write("saved/tasks_data.sav", file("saved"));
    fixture.write("data/c/tasks_data.xml", file("shipped"));
    const struct {
        const char* saved;
        const char* shipped;
        const char* gardenTask; // null: the garden holds none
    } cases[] = {{"saved/tasks_data.sav", "data/c/tasks_data.xml", "saved"},
                 {"", "data/c/tasks_data.xml", "shipped"},
                 {"saved/missing.sav", "data/c/tasks_data.xml", "shipped"},
                 {"", "data/c/missing.xml", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.saved) + " " + c.shipped);
        // The cases share one garden, and a record left by the case before would hide a read that
        // did nothing.
        garden->taskRegistry.clear();
        HoTaskData data(content->saveResolver());
        // There is no document until the first read, and after it there is one even when neither
        // file could be found.
        EXPECT_EQ(data.document(), nullptr);
        data.read(c.saved, c.shipped, content->scenes().all(), &content->host());
        ASSERT_NE(data.document(), nullptr);
        if (!c.gardenTask) {
            EXPECT_TRUE(garden->taskRegistry.empty());
            // With no file to read, the document is built from the scenes. The hall's script has a
            // task, so the hall gets a node, while the garden has none to offer.
            EXPECT_TRUE(data.document()->root.find_child_by_attribute("Scene", "RootSceneName", "hall"))
                << "started from the scenes' tasks";
            continue;
        }
        ASSERT_EQ(garden->taskRegistry.size(), 1u);
        EXPECT_STREQ(garden->taskRegistry[0]->name, c.gardenTask);
    }
}

TEST(TaskData, TheSetListsItsShippedTaskDataInXmlModeWhenTheFileIsThere) {
    // The file is listed only when both conditions hold, so each of the other two cases takes away
    // just one of them.
    const struct {
        bool xml, shipped;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.xml) + std::to_string(c.shipped));
        // A new fixture for each case, so that a file written for one is not there for the next.
        ContentFixture fixture;
        fixture.writeSet(c.xml ? "serialization.xml=1\n" : "", {});
        if (c.shipped)
            fixture.write("data/c/tasks_data.xml", "<TasksData/>");
        fixture.startEngine();
        EArray<const char*> files;
        fixture.current().collectFiles(files);
        if (c.xml && c.shipped) {
            ASSERT_EQ(files.count(), 1);
            // This compares addresses, not text: an equal path held in another buffer would fail.
            EXPECT_EQ(files[0], gameNames().findName("data/c/tasks_data.xml")) << "interned";
        } else {
            EXPECT_EQ(files.count(), 0);
        }
    }
}
