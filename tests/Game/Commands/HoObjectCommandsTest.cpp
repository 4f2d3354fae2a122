/*
 * Runs the object and dictionary commands from small scripts and checks the script values and
 * store files they leave behind. ObjectRoom sets up the folders, registers the commands, then
 * parses, binds and runs the script's init, so a test either looks at the result at once or calls
 * further script functions by name. Store files are written below the state folder or the scene's
 * folder, and the save manager is shared beyond a single room, so it has to be shut down before
 * the folders go.
 */
#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Platform/System/KSystem.h"
#include "Script/Objects/HoScriptObject.h"
#include "Script/Objects/HoScriptObjectSaveManager.h"
#include "ScriptHostFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace scripttest;
namespace fs = std::filesystem;

namespace {

// A scene "room1" in a game folder of its own, running the given script with the main command
// table; stores without a folder go to the state folder of an isolated home.
struct ObjectRoom {
    // Declaration order counts: inGame is built from game.path(), and context comes from
    // prepare(host), so both sources have to stand above their users.
    testsupport::IsolatedHome home;
    testsupport::TempDir game;
    testsupport::CurrentFolder inGame{game.path()};
    FakeHost host;
    HoScriptContext* context;

    explicit ObjectRoom(const std::string& script) : context(prepare(host)) {
        KSystem::makeStateFolder("company", "objects");
        fs::create_directories("data/scenes/room1");
        context->parseText(script.c_str(), context->topBlock(), "room1", false);
        context->bind();
        context->runInit();
    }
    // The body runs before the members are destroyed, so the save manager shuts down while the
    // folders and the host still exist.
    ~ObjectRoom() { HoScriptObjectSaveManager::shutdown(); }
    static HoScriptContext* prepare(FakeHost& host) {
        HoMainCommandTable::registerOnce();
        return host.addScene("room1", "data/scenes/room1", kSceneGameplay);
    }
    void call(const char* function) { context->findOrCreateFunction(function)->call(true, nullptr); }
    EValue* variable(const char* name) { return context->findOrCreateVariable(name)->value; }
    HoScriptObject* object(const char* name) { return variable(name)->asObject(); }
    float member(const char* object, const char* name) {
        ENamedValue* found = this->object(object)->getMember(name, false);
        // A missing member reads as -1, which differs from the 1 and 7 the tests expect. The
        // object itself has to exist, since it is used without a check.
        return found ? found->value.number() : -1;
    }
};

} // namespace

TEST(HoObjectCommands, resetEmptiesNestedObjects) {
    // Before the reset $o holds inner and n, and $p holds k. Resetting $o alone must empty both,
    // while $p stays a valid object in its own variable.
    ObjectRoom room("init {\n new_object $o\n new_object $p\n set $o.inner $p\n set $p.k 5\n set $o.n 1\n reset_obj $o\n}\n");
    ASSERT_TRUE(room.object("$o"));
    ASSERT_TRUE(room.object("$p"));
    EXPECT_NE(room.object("$o"), room.object("$p"));
    EXPECT_EQ(room.object("$o")->properties.count(), 0);
    EXPECT_EQ(room.object("$p")->properties.count(), 0);
}

TEST(HoObjectCommands, objectsGoToStoresAndComeBack) {
    ObjectRoom room("fun save {\n new_object $o\n set $o.gold 7\n obj_to_store $o bank 1\n obj_to_store $o local 0 1\n}\n"
              "fun load {\n new_object $q\n store_to_obj $q bank\n new_object $r\n store_to_obj $r local 1\n}\n");
    room.call("save");
    // The shutdown comes between saving and loading, and the files are looked for only after it.
    // Though $o went to two stores, its save_revision ends at 1.
    HoScriptObjectSaveManager::shutdown();
    EXPECT_TRUE(fs::exists(fs::path(KSystem::stateFolder()) / "bank_store.xml"));
    EXPECT_TRUE(fs::exists("data/scenes/room1/local_store.xml"));
    EXPECT_EQ(room.member("$o", "save_revision"), 1);

    room.call("load");
    EXPECT_EQ(room.member("$q", "gold"), 7);
    EXPECT_EQ(room.member("$q", "is_loaded"), 1);
    EXPECT_EQ(room.member("$r", "gold"), 7);
}

TEST(HoObjectCommands, hashGivesFreshDictionaries) {
    ObjectRoom room("init {\n hash $h1\n hash $h2\n set $h1.k 1\n}\n");
    HoScriptFunction* first = room.variable("$h1")->asFunction();
    HoScriptFunction* second = room.variable("$h2")->asFunction();
    ASSERT_TRUE(first && second);
    // Numbered for the whole run, whatever scene or test made the ones before.
    EXPECT_STRNE(first->name, second->name);
    for (const HoScriptFunction* made : {first, second})
        EXPECT_EQ(std::string(made->name).rfind("__hash__", 0), 0u) << made->name;
    EXPECT_EQ(first->properties.count(), 1);
    EXPECT_EQ(second->properties.count(), 0);
}

// A loaded save makes its dictionaries again under their names, in a run whose numbering starts
// over: a new one never takes such a name, which would join it to the loaded one.
TEST(HoObjectCommands, hashNeverTakesTheNameOfALoadedDictionary) {
    ObjectRoom room("init {\n hash $h1\n}\nfun later {\n hash $h2\n set $h2.k 2\n}\n");
    const std::string first = room.variable("$h1")->asFunction()->name;
    // The prefix has 8 characters, so substr(8) leaves the number: "__hash__12" gives next = 13,
    // and the loop then occupies 13, 14 and 15.
    const unsigned long long next = std::stoull(first.substr(8)) + 1;
    std::vector<HoScriptFunction*> loaded;
    for (unsigned long long n = next; n < next + 3; ++n)
        loaded.push_back(room.context->findOrCreateFunction(("__hash__" + std::to_string(n)).c_str()));
    room.call("later");
    HoScriptFunction* made = room.variable("$h2")->asFunction();
    ASSERT_TRUE(made);
    for (HoScriptFunction* old : loaded) {
        EXPECT_NE(made, old) << old->name;
        // Had the new dictionary joined one of these, k would show up here as a property.
        EXPECT_EQ(old->properties.count(), 0) << old->name;
    }
    EXPECT_EQ(made->properties.count(), 1);
}
