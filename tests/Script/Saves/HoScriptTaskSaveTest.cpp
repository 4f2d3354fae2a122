/*
 * Saves a script task from one fake room, loads it into a second one, in the binary and the XML
 * form, and compares what arrives. Each room has elements of its own, so a reference to one
 * travels by name and is looked up through the loading room's resolver. The same method writes or
 * reads, depending on how the archive was opened, so both directions must go through the data in
 * the same order. A task disabled for a while is stored as enabled, and a sub-task whose element
 * the loading room lacks is dropped.
 */
#include "ScriptHostFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoSaveJob.h"
#include "Core/Saves/HoSaveResolver.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Script/Runtime/HoScriptTask.h"
#include "Script/Runtime/HoScriptVariable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>

using namespace scripttest;

namespace {

// The content set as the archives see it: the host's scenes, whose elements resolve by name.
// Save jobs are written at once.
class HostResolver : public HoSaveResolver {
public:
    explicit HostResolver(FakeHost& host) : host_(host) {}

    HoScene* findScene(const char* fullName) override {
        HoScriptScene* scene = host_.findScriptScene(fullName);
        return scene ? scene->scriptScene() : nullptr;
    }
    std::vector<const char*> sceneNames() override { return {"room1"}; }
    bool maySaveScene(HoScene*) override { return true; }
    ESceneElement* findElement(HoScene* scene, const char* name) override {
        // The scene handle given out by findScene is a FakeScene behind an opaque type, and the
        // cast turns it back; no other kind of scene may be passed here.
        return reinterpret_cast<FakeScene*>(scene)->findScriptElement(gameNames().intern(name));
    }
    ESceneGroup* findGroup(HoScene*, const char*) override { return nullptr; }
    HoScriptFunction* findOrCreateFunction(HoScene*, const char*) override { return nullptr; }
    HoScriptTask* findOrCreateTask(HoScene*, const char*) override { return nullptr; }
    HoScriptSignal* findOrCreateSignal(HoScene*, const char*) override { return nullptr; }
    HoInventoryItem* findInventoryItem(const char*) override { return nullptr; }
    // A deque leaves its elements in place when it grows at the end, so pointers handed out
    // earlier stay valid as long as the resolver lives; a vector could move them.
    EValue* newValue() override { return &values_.emplace_back(); }
    EValueArray* newArray() override { return &arrays_.emplace_back(); }
    // The job is written here and not put in a queue, because the XML test loads the folder right
    // after saving.
    void queueSave(std::unique_ptr<HoSaveJob> job) override { EXPECT_TRUE(job->write()) << job->path; }

private:
    FakeHost& host_;
    std::deque<EValue> values_;
    std::deque<EValueArray> arrays_;
};

// A scene "room1" with the elements a, b and c and its task "t".
struct SaveRoom {
    // Declaration order matters: the names exist before the host and outlive it, and the resolver
    // below holds a reference to the host.
    FakeElementNames names;
    FakeHost host;
    HoScriptContext* context = host.addScene("room1", "data/scenes/room1");
    FakeScene* scene = host.scene("room1");
    HostResolver resolver{host};
    HoScriptTask* task = context->findOrCreateTask(gameNames().intern("t"));

    SaveRoom() {
        for (const char* name : {"a", "b", "c"})
            scene->addElement(name);
    }
    ESceneElement* element(const char* name) { return scene->findScriptElement(gameNames().intern(name)); }
    // The sub-tasks' states by element name.
    std::map<std::string, int> subStates() const {
        std::map<std::string, int> states;
        for (HoScriptTask* sub : task->subTasks)
            states[FakeScene::fake(sub->element.get())->name] = sub->state;
        return states;
    }
};

// Task t over a, b, c and an element d that the loading game no longer has (its state must
// go nowhere): t and sub-task b are disabled for a while, which saves as enabled.
void fillSavedTask(SaveRoom& room) {
    FakeElement* gone = room.scene->addElement("d");
    HoScriptTask* task = room.task;
    task->isTask = 1;
    task->findOrCreateSubTask(room.element("a"));
    for (const char* name : {"b", "c"})
        task->findOrCreateSubTask(room.element(name));
    // d is added to the saving room alone, so the loader meets an entry whose element it cannot
    // find.
    task->findOrCreateSubTask(FakeScene::opaque(gone))->setState(kTaskInteracting);
    task->setState(kTaskDisabled);
    task->temporarilyDisabled = 1;
    task->isCompleted.setNumber(1);
    task->isEnabled.setNumber(1); // not what the state gives: shows that the value itself is saved
    HoScriptTask* sub = task->findOrCreateSubTask(room.element("a"));
    sub->setState(kTaskCompleted);
    sub = task->findOrCreateSubTask(room.element("b"));
    sub->setState(kTaskDisabled);
    sub->temporarilyDisabled = 1;
    task->findOrCreateSubTask(room.element("c"))->setState(kTaskSettled);
}

// What must arrive from fillSavedTask: a was completed (4), b was disabled for a while and so
// comes back enabled (2), c was settled (5). d has no entry, and one would make the maps differ.
const std::map<std::string, int> kLoadedSubStates = {{"a", 4}, {"b", 2}, {"c", 5}};

} // namespace

TEST(HoScriptTaskSave, binaryRoundTrip) {
    SaveRoom saved, loaded;
    fillSavedTask(saved);
    HoBinaryArchive writer(&saved.resolver);
    ASSERT_TRUE(writer.beginWrite());
    ASSERT_TRUE(saved.task->serializeBinary(writer));

    HoBinaryArchive reader(&loaded.resolver);
    ASSERT_TRUE(reader.openReadBytes(writer.bytes()));
    ASSERT_TRUE(loaded.task->serializeBinary(reader));
    EXPECT_EQ(loaded.task->state, kTaskEnabled);
    EXPECT_EQ(EValue::readNumber(&loaded.task->isCompleted), 1);
    EXPECT_EQ(EValue::readNumber(&loaded.task->isEnabled), 1);
    EXPECT_EQ(loaded.subStates(), kLoadedSubStates);

    // A file that ends inside the sub-task list fails the transfer.
    std::string cut = writer.bytes().substr(0, writer.bytes().size() - 3);
    // With three bytes gone from the end the list cannot be read in full; this must return false
    // rather than pass as a shorter list.
    HoBinaryArchive shortReader(&loaded.resolver);
    ASSERT_TRUE(shortReader.openReadBytes(cut));
    EXPECT_FALSE(loaded.task->serializeBinary(shortReader));
}

TEST(HoScriptTaskSave, xmlRoundTripWithProperties) {
    testsupport::TempDir dir;
    std::string folder = (dir.path() / "profile1").string();
    SaveRoom saved, loaded;
    fillSavedTask(saved);
    auto property = [](HoScriptTask* task, const char* name) {
        return &task->properties.findOrCreate(gameNames().intern(name), true)->value;
    };
    property(saved.task, "count")->setNumber(3);
    property(saved.task, "label")->setText(gameNames().intern("gold"));
    property(saved.task, "where")->setElement(saved.element("c"));

    HoXmlArchive writer(&saved.resolver);
    writer.beginSave(folder);
    // Writing adds the task below the current node, here the scene's document; reading has to be
    // pointed at the "Task" node itself.
    writer.setCurrentNode(*writer.sceneDocument("room1"));
    ASSERT_TRUE(writer.serializeTask(*saved.task, "t"));
    ASSERT_TRUE(writer.save());

    HoXmlArchive reader(&loaded.resolver);
    reader.load(folder, true);
    pugi::xml_document* document = reader.loadSceneDocument("room1");
    ASSERT_TRUE(document);
    pugi::xml_node node = document->child("Task");
    ASSERT_STREQ(node.attribute("name").value(), "t");
    // The temporarily disabled sub-task b is written as enabled, as in the binary form.
    int bState = -1;
    // bState is still -1 if no sub-task names b, which fails the check instead of passing for a
    // real state.
    for (pugi::xml_node sub : node.child("SUB_TASKS").children())
        if (std::strcmp(sub.child("Element").attribute("name").value(), "b") == 0)
            bState = sub.child("State").attribute("value").as_int();
    EXPECT_EQ(bState, kTaskEnabled);

    reader.setCurrentNode(node);
    ASSERT_TRUE(reader.serializeTask(*loaded.task, "t"));
    EXPECT_EQ(loaded.task->state, kTaskEnabled);
    EXPECT_EQ(EValue::readNumber(&loaded.task->isCompleted), 1);
    EXPECT_EQ(EValue::readNumber(&loaded.task->isEnabled), 1);
    EXPECT_EQ(loaded.subStates(), kLoadedSubStates);
    EXPECT_EQ(EValue::readNumber(property(loaded.task, "count")), 3);
    EXPECT_STREQ(property(loaded.task, "label")->text(), "gold");
    // The pointer has to be the loading room's own c, found by name; the saved one belongs to the
    // other host.
    EXPECT_EQ(property(loaded.task, "where")->asElement(), loaded.element("c"));
    // The lookups above create a property they miss, so a lost one shows as a wrong value there,
    // while this count catches extra ones.
    EXPECT_EQ(loaded.task->properties.count(), 3);
}

// What each file version carries: the task from 10, "is_completed" from 18, "is_enabled" from
// 37, a variable's value from 10. A record after them shows that reader and writer stay in step.
TEST(HoScriptTaskSave, binaryVersionGates) {
    struct Case {
        int32_t version;
        int state, completed, enabled, subTasks;
        float variable;
    };
    // The versions stand in pairs on both sides of a gate: 9 and 10, 17 and 18, 36 and 37. Version
    // 9 carries neither the task nor the variable's value, so the loaded ones keep their defaults,
    // which read as 0.
    const Case cases[] = {
        {9, 0, 0, 0, 0, 0},  {10, 4, 0, 0, 1, 7},  {17, 4, 0, 0, 1, 7},
        {18, 4, 1, 0, 1, 7}, {36, 4, 1, 0, 1, 7}, {37, 4, 1, 1, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SaveRoom saved, loaded;
        saved.task->findOrCreateSubTask(saved.element("b"))->setState(kTaskSettled);
        // This sets isCompleted to 1 as well, which arrives from version 18 on. isEnabled is set
        // by hand next, against a completed state, so its 1 shows that the value itself was
        // stored.
        saved.task->setState(kTaskCompleted);
        saved.task->isEnabled.setNumber(1);
        EValue savedCell, loadedCell;
        savedCell.setNumber(7);
        HoScriptVariable savedVariable, loadedVariable;
        savedVariable.value = &savedCell;
        loadedVariable.value = &loadedCell;

        HoBinaryArchive writer(&saved.resolver);
        ASSERT_TRUE(writer.beginWrite(c.version));
        int32_t sentinel = 1234;
        ASSERT_TRUE(saved.task->serializeBinary(writer) && savedVariable.serializeBinary(writer) &&
                    writer.transferInt(sentinel));

        HoBinaryArchive reader(&loaded.resolver);
        ASSERT_TRUE(reader.openReadBytes(writer.bytes()));
        // The reader takes the version from the bytes and is not told it, so its gates follow the
        // writer's.
        EXPECT_EQ(reader.version(), c.version);
        int32_t readSentinel = 0;
        ASSERT_TRUE(loaded.task->serializeBinary(reader) && loadedVariable.serializeBinary(reader) &&
                    reader.transferInt(readSentinel));
        EXPECT_EQ(readSentinel, 1234);
        EXPECT_EQ(loaded.task->state, c.state);
        EXPECT_EQ(EValue::readNumber(&loaded.task->isCompleted), c.completed);
        EXPECT_EQ(EValue::readNumber(&loaded.task->isEnabled), c.enabled);
        EXPECT_EQ(loaded.task->subTasks.count(), c.subTasks);
        EXPECT_EQ(EValue::readNumber(&loadedCell), c.variable);
    }
}
