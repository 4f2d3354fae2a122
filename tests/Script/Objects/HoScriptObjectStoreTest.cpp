/*
 * Covers script objects that are saved to XML stores and read back: the text form of values,
 * background writing, refused names, damaged files, cycles, deep nesting, and the dump. The
 * fixture supplies a host with one scene and a temporary folder. A save goes through a request
 * that is queued for a worker, and "is_saved" changes only when finished writes are delivered, so
 * a test must shut the manager down before it can rely on a queued file being there. The manager,
 * the log and the list of recorded calls outlive a single test, which is why the fixture resets
 * them.
 */
#include "ScriptHostFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "Platform/System/KLog.h"
#include "Script/Objects/HoScriptObject.h"
#include "Script/Objects/HoScriptObjectSaveManager.h"
#include "Script/Objects/HoStoredValue.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace scripttest;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// A scene "room1" with the element "door", a store folder, and "#SAVE_VERSION" 3.
class ObjectStore : public ::testing::Test {
protected:
    // The log and the recorded calls are shared between tests, so both are emptied here. The
    // members below are already built at this point, which is why scene and host can be used.
    ObjectStore() {
        KLog::setEcho(false);
        KLog::clear();
        recorded.clear();
        door = FakeScene::opaque(scene->addElement("door"));
        saveVersion(3);
    }
    // This runs before the members are destroyed, so requests still in the queue are written while
    // the temporary folder exists.
    ~ObjectStore() override { HoScriptObjectSaveManager::shutdown(); }

    void saveVersion(float version) { host.game->findOrCreateVariable("#SAVE_VERSION")->value->setNumber(version); }
    HoScriptObject* object(const char* name) { return context->findOrCreateObject(name); }
    // Creates the property if it is absent, so reading through this helper can add to the object.
    // A test that asks whether a property exists must call getMember with false instead.
    static EValue& member(HoScriptObject* object, const char* name) { return object->getMember(name, true)->value; }
    fs::path storeFile(const std::string& name) const { return dir.path() / (name + "_store.xml"); }
    // Reads the bytes unchanged, without line end conversion. A file that cannot be opened gives
    // an empty string.
    std::string text(const std::string& name) const {
        std::ifstream in(storeFile(name), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void copyFixture(const std::string& name) {
        // The fixture path is relative to the working directory. Without an overwrite option
        // copy_file throws if the target exists, so a store can be copied only once per test.
        fs::copy_file(fs::path("fixtures/stores") / (name + "_store.xml"), storeFile(name));
    }
    // Saves through the manager and waits for every queued write.
    void save(HoScriptObject* object, const char* name, bool increment = false) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(object->requestSave(name, folder.c_str(), increment));
        // Shutting down is the way to wait: it returns after the queue has been written. The next
        // request starts the manager again.
        HoScriptObjectSaveManager::shutdown();
    }
    bool load(HoScriptObject* object, const char* name) { return object->loadFromStore(name, folder.c_str()); }
    EValueArray* array(std::initializer_list<const char*> items) {
        EValueArray* made = context->newArray();
        for (const char* item : items) {
            // A null item makes a slot with no cell at all, which differs from a cell of kind
            // none. For other items the index equals the current count, so the array grows by one.
            if (item)
                HoStoredValue::parse(*context, item, *context->newItemCell(*made, made->count()));
            else
                made->append({});
        }
        return made;
    }

    // Declaration order matters: context and scene are taken from host, and folder from dir, so
    // each has to stay below its source.
    FakeElementNames names;
    FakeHost host;
    HoScriptContext* context = host.addScene("room1", "data/scenes/room1");
    FakeScene* scene = host.scene("room1");
    ESceneElement* door = nullptr;
    testsupport::TempDir dir;
    std::string folder = dir.path().string();
};

} // namespace

TEST_F(ObjectStore, propertiesComeBackThroughAStore) {
    HoScriptObject* saved = object("hero");
    member(saved, "gold").setNumber(2.5f);
    member(saved, "third").setNumber(1.0f / 3);
    member(saved, "name").setText(gameNames().intern("Anna"));
    member(saved, "door").setElement(door);
    HoScriptObject* bag = context->createAnonymousObject();
    member(bag, "coins").setNumber(3);
    member(saved, "bag").setObject(bag);
    member(saved, "a").setArray(array({"1|1", nullptr, "2|x"}));
    save(saved, "hero");

    std::string written = text("hero");
    // A data text is the kind, a bar and the value: 1 marks a number, 2 a text and 4 an element,
    // written as its scene and name. Whole numbers have no decimals and others have two. An array
    // item becomes an entry named after the array and its index, while the save version has no
    // kind in front.
    for (const char* entry : {"<gold data=\"1|2.50\"", "<third data=\"1|0.33\"", "<door data=\"4|$room1:door\"",
                              "<bag type=\"store\"", "<coins data=\"1|3\"", "<a.0 data=\"1|1\"",
                              "<a.2 data=\"2|x\"", "<save_version data=\"3\""})
        EXPECT_NE(written.find(entry), std::string::npos) << entry;
    // An empty slot is left out of the file, and so is the "is_saved" flag.
    EXPECT_EQ(written.find("a.1"), std::string::npos);
    EXPECT_EQ(written.find("is_saved"), std::string::npos);

    HoScriptObject* loaded = object("copy");
    ASSERT_TRUE(load(loaded, "hero"));
    EXPECT_EQ(member(loaded, "is_loaded").number(), 1);
    EXPECT_EQ(member(loaded, "gold").number(), 2.5f);
    // Two decimals are all the store keeps: 1/3 was written as 0.33 and comes back as that, while
    // 2.5 loses nothing as 2.50.
    EXPECT_EQ(member(loaded, "third").number(), 0.33f);
    EXPECT_STREQ(member(loaded, "name").text(), "Anna");
    EXPECT_EQ(member(loaded, "door").asElement(), door);
    HoScriptObject* loadedBag = member(loaded, "bag").asObject();
    ASSERT_TRUE(loadedBag);
    EXPECT_NE(loadedBag, bag); // every load makes new objects
    EXPECT_EQ(member(loadedBag, "coins").number(), 3);
    EValueArray* items = member(loaded, "a").asArray();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->count(), 3);
    EXPECT_EQ((*items)[0]->number(), 1);
    // Slot 1 had no entry in the file, yet it must come back as an empty slot so that "x" keeps
    // index 2.
    EXPECT_EQ((*items)[1].get(), nullptr);
    EXPECT_STREQ((*items)[2]->text(), "x");
}

TEST_F(ObjectStore, storedTextsNameWhatExistsNow) {
    HoScriptTask* task = context->findOrCreateTask(gameNames().intern("t"));
    struct Case {
        const char* text;
        EValueKind kind;
        const void* pointer;
    };
    // A reference is looked up while the text is parsed. If the scene itself is unknown the cell
    // ends up as kind none, but a known scene with an unknown element keeps the element kind and a
    // null pointer. A zero time and a text without a bar also give none.
    const Case cases[] = {
        {"4|$room1:door", vtElement, door},
        {"4|$room1:window", vtElement, nullptr}, // the scene is there, the element is not
        {"4|$nowhere:door", vtNone, nullptr},
        {"5|$$nogroup", vtNone, nullptr},
        {"6|c'room1", vtScene, scene->scriptScene()},
        {"10|@room1:t", vtTask, task},
        {"7|^key", vtNone, nullptr},
        {"21|0", vtNone, nullptr},
        {"0|?", vtNone, nullptr},
        {"no bar", vtNone, nullptr},
    };
    for (const Case& c : cases) {
        EValue cell;
        HoStoredValue::parse(*context, c.text, cell);
        EXPECT_EQ(cell.kind(), c.kind) << c.text;
        // The kind alone would not tell the first two rows apart; only the pointer shows whether
        // the element was found.
        EXPECT_EQ(cell.pointer(), c.pointer) << c.text;
    }
    EValue time;
    // This is 2 to the power of 40, too large for 32 bits, so the time must be read as a 64-bit
    // value.
    HoStoredValue::parse(*context, "21|1099511627776", time);
    EXPECT_EQ(time.time(), int64_t(1) << 40);
}

TEST_F(ObjectStore, theWrittenFileIsTheExpectedOne) {
    HoScriptObject* saved = object("hero");
    member(saved, "gold").setNumber(250);
    member(saved, "name").setText(gameNames().intern("Anna"));
    HoScriptObject* bag = context->createAnonymousObject();
    member(bag, "coins").setNumber(3);
    member(saved, "bag").setObject(bag);
    member(saved, "a").setArray(array({"1|1", nullptr, "2|x"}));
    save(saved, "golden");
    std::ifstream expected("fixtures/stores/expected_store.xml", std::ios::binary);
    std::stringstream all;
    all << expected.rdbuf();
    // The comparison is byte for byte, so the order of entries, the spacing and the line ends
    // count too. A change to the format needs a new expected file.
    EXPECT_EQ(text("golden"), all.str());
}

// The demo store was written under save version 2.
TEST_F(ObjectStore, olderStoresAreHandedToDeprecatedSave) {
    struct Case {
        const char* hook;
        float current;
        Lines calls;
    };
    // The hook runs only if the versions differ and it takes three parameters: the object's name,
    // the stored version and the current one. Row one gives "hero 2 3", with the object's name and
    // not the store's name "demo". Row two has a parameter too few, and in row three both versions
    // are 2.
    const Case cases[] = {
        {"fun deprecated_save %n %s %c {\n record %n %s %c\n}\n", 3, {"hero 2 3"}},
        {"fun deprecated_save %n %s {\n record %n %s\n}\n", 3, {}},
        {"fun deprecated_save %n %s %c {\n record %n %s %c\n}\n", 2, {}},
    };
    copyFixture("demo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        // Each case needs its own host, otherwise the hook from the case before would still be
        // defined.
        FakeHost other;
        HoScriptContext* room = other.addScene("room1", "data/scenes/room1");
        other.game->findOrCreateVariable("#SAVE_VERSION")->value->setNumber(c.current);
        room->parseText(c.hook, room->topBlock(), "room1", false);
        room->bind();
        recorded.clear();
        HoScriptObject* loaded = room->findOrCreateObject("hero");
        ASSERT_TRUE(loaded->loadFromStore("demo", folder.c_str()));
        EXPECT_EQ(recorded, c.calls);
    }
}

TEST_F(ObjectStore, theDemoStoreLoads) {
    copyFixture("demo");
    HoScriptObject* loaded = object("hero");
    ASSERT_TRUE(load(loaded, "demo"));
    EXPECT_EQ(member(loaded, "gold").number(), 250);
    EXPECT_STREQ(member(loaded, "hero").text(), "Anna");
    EXPECT_EQ(member(loaded, "door").asElement(), door);
    // The store names an element that the scene lacks, so the kind survives with a null pointer.
    EXPECT_EQ(member(loaded, "window").kind(), vtElement);
    EXPECT_EQ(member(loaded, "window").asElement(), nullptr);
    EXPECT_EQ(member(member(loaded, "bag").asObject(), "coins").number(), 3);
    EValueArray* items = member(loaded, "a").asArray();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->count(), 3);
    EXPECT_EQ((*items)[1].get(), nullptr);
    ASSERT_TRUE((*items)[2] && (*items)[2]->asObject());
    EXPECT_STREQ(member((*items)[2]->asObject(), "k").text(), "x");
    // The version in the file is not turned into a property. The lookup passes false, since
    // creating the property would defeat the check.
    EXPECT_EQ(loaded->getMember("save_version", false), nullptr);
}

TEST_F(ObjectStore, missingDamagedAndEmptyStores) {
    HoScriptObject* loaded = object("hero");
    // Loading a store that does not exist returns false but also creates the file, with an empty
    // root and no version.
    EXPECT_FALSE(load(loaded, "nothing"));
    EXPECT_EQ(member(loaded, "is_loaded").number(), 0);
    std::string made = text("nothing");
    EXPECT_NE(made.find("<value"), std::string::npos);
    EXPECT_EQ(made.find("save_version"), std::string::npos);
    EXPECT_FALSE(load(loaded, "nothing")); // an empty root still counts as not loaded
    EXPECT_EQ(text("nothing"), made);

    for (const char* name : {"truncated", "rootonly"}) {
        copyFixture(name);
        std::string before = text(name);
        EXPECT_FALSE(load(loaded, name)) << name;
        // A failed load must leave an existing file as it was. Only the truncated one is logged as
        // unreadable; the one with just a root can be read but holds nothing, so it fails without
        // that message.
        EXPECT_EQ(text(name), before) << name;
    }
    EXPECT_TRUE(testsupport::logHas("truncated_store.xml cannot be read"));
    EXPECT_FALSE(testsupport::logHas("rootonly_store.xml cannot be read"));
}

TEST_F(ObjectStore, revisionsCountAndIsSavedFollowsTheWrite) {
    HoScriptObject* saved = object("hero");
    ASSERT_TRUE(saved->requestSave("rev", folder.c_str(), true));
    ASSERT_TRUE(saved->requestSave("rev", folder.c_str(), true));
    // The revision is raised when the request is made, not when it is written: two requests give 2
    // at once, while "is_saved" is still 0.
    EXPECT_EQ(member(saved, "save_revision").number(), 2);
    EXPECT_EQ(member(saved, "is_saved").number(), 0);
    // The worker writes one request a pass; each finished write reaches the object in a tick.
    for (int i = 0; i < 500 && member(saved, "is_saved").number() != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        HoScriptObjectSaveManager::deliverFinished();
    }
    EXPECT_EQ(member(saved, "is_saved").number(), 1);
    // The flag turns 1 only when no request is left, so both writes must have been delivered by
    // now.
    EXPECT_EQ(saved->pendingSaves, 0);
    EXPECT_NE(text("rev").find("<save_revision data=\"1|2\""), std::string::npos);
}

// Written at once (the fuzz targets' setting): the store is on disk when the request returns
// and "is_saved" turns 1 at the next delivery, whatever the worker's pace; control: queued.
TEST_F(ObjectStore, writtenAtOnceAStoreIsThereBeforeTheNextTick) {
    for (bool atOnce : {true, false}) {
        // The worker is stopped before the mode changes, so no earlier request is pending across
        // the switch.
        HoScriptObjectSaveManager::shutdown();
        HoScriptObjectSaveManager::setWriteAtOnce(atOnce);
        HoScriptObject* saved = object(atOnce ? "quick" : "queued");
        const std::string name = atOnce ? "now" : "later";
        ASSERT_TRUE(saved->requestSave(name.c_str(), folder.c_str(), false));
        // The worker's first pass may be under way: only the written-at-once store is sure.
        if (atOnce) {
            EXPECT_TRUE(fs::exists(storeFile(name)));
            // The file is already there, but the object does not learn of it until the delivery
            // below.
            EXPECT_EQ(member(saved, "is_saved").number(), 0);
            HoScriptObjectSaveManager::deliverFinished();
            EXPECT_EQ(member(saved, "is_saved").number(), 1);
            EXPECT_TRUE(load(object("reader"), name.c_str()));
        }
        HoScriptObjectSaveManager::shutdown();
        // The mode is shared by all tests and has to be put back to queued.
        HoScriptObjectSaveManager::setWriteAtOnce(false);
        // After the shutdown the store must exist in both modes.
        EXPECT_TRUE(fs::exists(storeFile(name))) << name;
    }
}

TEST_F(ObjectStore, queuedRequestsAreAllWrittenAtTheEndTheLastPerPathWinning) {
    HoScriptObjectSaveManager::shutdown();
    EXPECT_FALSE(HoScriptObjectSaveManager::running());
    HoScriptObject* saved = object("hero");
    // Twenty requests: p0 to p16, then p0, p1 and p2 again with newer numbers.
    for (int i = 0; i < 20; ++i) {
        member(saved, "n").setNumber(static_cast<float>(i));
        ASSERT_TRUE(saved->requestSave(("p" + std::to_string(i < 17 ? i : i - 17)).c_str(), folder.c_str(), false));
        // The first request starts the manager by itself; no separate start call is needed.
        EXPECT_TRUE(HoScriptObjectSaveManager::running());
    }
    HoScriptObjectSaveManager::shutdown();
    EXPECT_FALSE(HoScriptObjectSaveManager::running());
    for (int path = 0; path < 17; ++path) {
        // p0 was requested with 0 and again with 17, so its file must hold 17, and likewise 18 for
        // p1 and 19 for p2. From p3 on there was one request each, so p5 holds 5.
        int last = path < 3 ? path + 17 : path;
        std::string entry = "<n data=\"1|" + std::to_string(last) + "\"";
        EXPECT_NE(text("p" + std::to_string(path)).find(entry), std::string::npos) << path;
    }
}

// The script changes the object every tick while the worker writes: each request keeps the
// state it had when it was made.
TEST_F(ObjectStore, savesDoNotReadTheLiveObject) {
    HoScriptObject* saved = object("hero");
    for (int tick = 0; tick < 200; ++tick) {
        member(saved, "n").setNumber(static_cast<float>(tick));
        // The array is replaced by a new one while earlier requests may still be waiting.
        member(saved, "list").setArray(array({"1|1", "1|2"}));
        ASSERT_TRUE(saved->requestSave(("busy" + std::to_string(tick % 4)).c_str(), folder.c_str(), false));
        HoScriptObjectSaveManager::deliverFinished();
        // The pause at ticks 0, 50, 100 and 150 gives the worker time to write in the middle of
        // the changes.
        if (tick % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    HoScriptObjectSaveManager::shutdown();
    for (int path = 0; path < 4; ++path) {
        // The last four ticks, 196 to 199, go to paths 0 to 3, as 196 % 4 is 0. Each file must
        // hold the number from its own last request.
        std::string entry = "<n data=\"1|" + std::to_string(196 + path) + "\"";
        EXPECT_NE(text("busy" + std::to_string(path)).find(entry), std::string::npos) << path;
    }
}

TEST_F(ObjectStore, refusedStoreNamesTouchNoFile) {
    HoScriptObject* saved = object("hero");
    member(saved, "n").setNumber(1);
    // The inner folder gives "../x" somewhere to escape to: it would become x_store.xml in the
    // parent, which the last check looks for.
    fs::path inner = dir.path() / "inner";
    fs::create_directory(inner);
    for (const char* name : {"../x", "a/b", ""}) {
        EXPECT_FALSE(saved->requestSave(name, inner.string().c_str(), false)) << name;
        // Loading a missing store creates a file, so the name has to be refused before that
        // happens.
        EXPECT_FALSE(saved->loadFromStore(name, inner.string().c_str())) << name;
        EXPECT_TRUE(testsupport::logHas(std::string("Store name refused: ") + name)) << name;
    }
    // A request that had slipped into the queue would be written by now, so the empty folder
    // proves that none did.
    HoScriptObjectSaveManager::shutdown();
    EXPECT_TRUE(fs::is_empty(inner));
    EXPECT_FALSE(fs::exists(dir.path() / "x_store.xml"));
}

TEST_F(ObjectStore, anObjectHoldingItselfIsVisitedOnce) {
    HoScriptObject* self = object("self");
    HoScriptObject* child = object("child");
    member(self, "me").setObject(self);
    member(self, "child").setObject(child);
    member(child, "back").setObject(self);
    member(child, "k").setNumber(1);
    EValueArray* list = array({nullptr, "1|2"});
    // Slot 0 was empty; this gives it a cell that points back to the object, so the cycle also
    // runs through an array.
    context->newItemCell(*list, 0)->setObject(self);
    member(self, "list").setArray(list);

    save(self, "self");
    std::string written = text("self");
    // A reference to an object already being visited is left out entirely, while the plain values
    // next to it are still written.
    EXPECT_EQ(written.find("<me"), std::string::npos);
    EXPECT_EQ(written.find("<back"), std::string::npos);
    EXPECT_EQ(written.find("list.0"), std::string::npos);
    EXPECT_NE(written.find("<k data=\"1|1\""), std::string::npos);
    EXPECT_NE(written.find("<list.1 data=\"1|2\""), std::string::npos);

    // The ten lines are the header, five properties of the object (me, child, list, is_saved,
    // save_revision), two of the child and two array items. The references back to the object are
    // listed but not expanded again.
    EXPECT_EQ(self->dumpLines().size(), 10u); // is_saved and save_revision came with the save
    // The reset follows references too: the child is emptied, and the array cell that held the
    // object becomes none. The cycle must not keep it from ending.
    self->reset();
    EXPECT_EQ(self->properties.count(), 0);
    EXPECT_EQ(child->properties.count(), 0);
    EXPECT_TRUE((*list)[0]->isNone());
}

TEST_F(ObjectStore, aVeryDeepStoreStopsReadingAtTheNestingLimit) {
    std::string deep = "<value>";
    for (int i = 0; i < 10000; ++i)
        deep += "<a type=\"store\">";
    deep += "<n data=\"1|1\"/>";
    for (int i = 0; i < 10000; ++i)
        deep += "</a>";
    deep += "</value>";
    std::ofstream(storeFile("deep"), std::ios::binary) << deep;
    HoScriptObject* loaded = object("deep");
    // Reaching the limit is not a failure: the load succeeds and the deeper levels are dropped.
    ASSERT_TRUE(load(loaded, "deep"));
    int levels = 0;
    // The lookup with false comes first because member() would create an "a" at the end, and the
    // walk should only look.
    for (HoScriptObject* at = loaded; at; at = at->getMember("a", false) ? member(at, "a").asObject() : nullptr)
        ++levels;
    // The count includes the root object, so kMaxNesting + 1 nested objects were made out of the
    // 10000 in the file.
    EXPECT_EQ(levels, HoScriptObject::kMaxNesting + 2);
}

TEST_F(ObjectStore, dumpListsPropertiesNestedObjectsAndArrays) {
    HoScriptObject* dumped = object("o");
    HoScriptObject* inner = object("p");
    member(dumped, "n").setNumber(2);
    member(dumped, "t").setText(gameNames().intern("hi"));
    member(dumped, "inner").setObject(inner);
    member(inner, "k").setNumber(5);
    member(dumped, "arr").setArray(array({"1|1", nullptr, "1|3"}));
    // The header counts only the object's own four properties, not the nested k. The array shows 2
    // because the empty slot is not counted, though the items keep their indexes 0 and 2. Each
    // level of nesting adds one more dash.
    EXPECT_EQ(dumped->dumpLines(), (Lines{
                                       "Dumping object: o (properties: 4) Value: ?",
                                       " - n : 2",
                                       " - t : hi",
                                       " - inner : Object: p",
                                       " - - k : 5",
                                       " - arr : Array (2)",
                                       " - -  [0]: 1",
                                       " - -  [2]: 3",
                                   }));
}
