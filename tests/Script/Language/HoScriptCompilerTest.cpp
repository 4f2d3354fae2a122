/*
 * Checks how HoScriptContext turns script tokens into values and references, and which cells those
 * references reach. Most tests use Hall: compile handles a single token, while read and write
 * compile a reference and then resolve it, write making what is missing and read giving null.
 * Errors pile up in the fake host until takeErrors hands them over and empties the list, so the
 * error checks depend on the order of the statements before them. The later tests cover lifetimes,
 * profiles, index limits, object names and sounds.
 */
#include "ScriptHostFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Script/Language/HoScriptRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace scripttest;
using Lines = std::vector<std::string>;

namespace {

// The scene "hall" with the element "door" (also in the variable "$door") and the group "crowd".
struct Hall {
    // Members are initialised from top to bottom and each uses those above it, so this order must
    // stay: host, scene context, scene, door, then the group that contains the door.
    FakeHost host;
    HoScriptContext* context = host.addScene("hall", "data/scenes/hall");
    FakeScene* scene = host.scene("hall");
    FakeElement* door = scene->addElement("door");
    FakeGroup* crowd = scene->addGroup("crowd", {door});

    Hall() {
        context->findOrCreateVariable("$door")->value->setElement(FakeScene::opaque(door));
        // The settings are texts: the token #!door_delay reads its entry as a number and
        // #?greeting reads its entry as text.
        host.config = {{"door_delay", "0.5"}, {"greeting", "hello"}};
    }
    // The letter says what the parameter slot expects: e an element, c a scene, f a function, a a
    // signal, s a sound, v a variable. With * the token's own prefix decides. The cell holds the
    // raw token first and is overwritten with the result.
    EValue compile(char letter, const char* token) {
        EValue out;
        out.set(vtToken, token);
        context->compileParameter(letter, token, &out);
        return out;
    }
    // A reference token compiled into a cell that lives as long as the context.
    EValue* reference(const char* token, char letter = 'v') {
        EValue* cell = context->newValueCell();
        context->compileReference(letter, token, cell);
        return cell;
    }
    // Resolves without making anything: a missing item or member gives null, so check the result
    // before using it where that can happen.
    EValue* read(const char* token, char letter = 'v') {
        return context->resolveValue(reference(token, letter), kResolveRead);
    }
    EValue* write(const char* token) { return context->resolveValue(reference(token), kResolveWrite); }
    EValue* variable(const char* name) { return context->findOrCreateVariable(name)->value; }
};

} // namespace

TEST(HoScriptCompiler, tokensBecomeNumbersTextsAndLinks) {
    Hall hall;
    struct Number {
        const char* token;
        float value;
    };
    // Numbers do not follow the C rules. An e is no exponent (1e3 reads as 13), a second point
    // starts the fraction afresh (1.5.25 reads as 1.25), each trailing f divides by ten (5ff is
    // 0.05) and a trailing t by a hundred (150t is 1.5).
    const Number numbers[] = {{"5", 5},      {"-2.5", -2.5f}, {"5f", 0.5f}, {"150t", 1.5f}, {"5ff", 0.05f},
                              {"1e3", 13},   {"1.5.25", 1.25f}, {"~5", 5},  {"!5", 5},       {"#!door_delay", 0.5f}};
    for (const Number& n : numbers) {
        EValue value = hall.compile('*', n.token);
        EXPECT_EQ(value.kind(), vtNumber) << n.token;
        EXPECT_NEAR(value.number(), n.value, 1e-6) << n.token;
    }
    // A minus sign followed directly by a point does not make a number, so the token stays text.
    EXPECT_STREQ(hall.compile('*', "-.5").text(), "-.5");
    EXPECT_STREQ(hall.compile('*', "#?greeting").text(), "hello");
    for (const char* nothing : {"#?missing", "?x", ""})
        EXPECT_TRUE(hall.compile('*', nothing).isNone()) << nothing;

    EXPECT_EQ(hall.compile('*', "^key").kind(), vtInventoryItem);
    EXPECT_EQ(hall.compile('*', "$$crowd").asGroup(), FakeScene::opaque(hall.crowd));
    EXPECT_EQ(hall.compile('e', "door").asElement(), FakeScene::opaque(hall.door));
    // An element name may carry its scene in front of a colon; without one it is looked up in the
    // context's own scene. An unknown scene gives an empty value and no error.
    EXPECT_EQ(hall.compile('e', "hall:door").asElement(), FakeScene::opaque(hall.door));
    EXPECT_TRUE(hall.compile('e', "nowhere:door").isNone());
    EXPECT_EQ(hall.compile('c', "hall").asScene(), hall.scene->scriptScene());

    HoScriptFunction* function = hall.compile('*', "&&fn").asFunction();
    ASSERT_NE(function, nullptr);
    // Doubled prefixes such as && and !! put the record in the game-wide context. A bare name in
    // an a slot, or a single @, stays with the scene.
    EXPECT_EQ(function->owner, hall.host.game.get());
    EXPECT_STREQ(function->name, "fn");
    HoScriptSignal* signal = hall.compile('*', "!!sig").asSignal();
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->owner, hall.host.game.get());
    EXPECT_EQ(hall.compile('a', "sig").asSignal()->owner, hall.context);
    EXPECT_EQ(hall.compile('*', "@walk").asTask(), hall.context->findOrCreateTask("walk"));

    // A bare command name in a function slot is reported (and still made); a prefixed one is not.
    EXPECT_TRUE(hall.host.takeErrors().empty());
    EXPECT_NE(hall.compile('f', "goto").asFunction(), nullptr);
    EXPECT_EQ(hall.host.takeErrors(), (Lines{"Error: Command name used as name of function - hall:goto"}));
    hall.compile('*', "&goto");
    EXPECT_TRUE(hall.host.takeErrors().empty());

    hall.compile('v', "door");
    EXPECT_EQ(hall.host.takeErrors(), (Lines{"Error: Variable reference must start with % or $ or # - door"}));
    EXPECT_EQ(hall.compile('v', "%local").kind(), vtVariable);
    // Here %local has the kind of a variable but no variable behind it, so the kind alone does not
    // show that the pointer can be used. Each of the two compiles reported one error, hence the 2
    // below.
    EXPECT_EQ(hall.compile('v', "%local").asVariable(), nullptr);
    EXPECT_EQ(hall.host.takeErrors().size(), 2u);
}

TEST(HoScriptCompiler, soundsComeFromTheResourceManagerWithTheirDecorations) {
    ScriptFolder folder;
    HoResourceManager resources(nullptr);
    // Declared after the resource manager so that it is destroyed before it, as its host keeps a
    // pointer to the manager.
    Hall hall;
    hall.host.resources = &resources;
    // Marks in the name set the sound's flags and remain part of the name: a leading @ makes it
    // loop, and a trailing ! makes it a voice and moves it from the sounds folder to the voice
    // folder. The m' prefix makes it music.
    HoSound* ambience = hall.compile('*', "s'@ambience").asSound();
    ASSERT_NE(ambience, nullptr);
    EXPECT_STREQ(ambience->name, "data/sounds/@ambience");
    EXPECT_TRUE(ambience->looping);
    HoSound* voice = hall.compile('s', "hello!").asSound();
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->voice);
    EXPECT_STREQ(voice->name, "data/voice/hello!");
    HoSound* music = hall.compile('*', "m'theme").asSound();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->music);
    EXPECT_TRUE(hall.compile('s', "s'").isNone());
}

TEST(HoScriptCompiler, referencesReachArraysMembersAndOtherScenes) {
    Hall hall;
    // a[1,2] is item 12.
    *hall.write("$a[1,2]") = EValue();
    hall.write("$a[1,2]")->setNumber(7);
    EXPECT_EQ(EValue::readNumber(arrayItem(hall.variable("$a")->asArray(), 12)), 7);

    // Reading past the end gives null; writing grows the array, the new positions empty.
    for (int i = 0; i < 3; ++i)
        hall.write(("$list[" + std::to_string(i) + "]").c_str())->setNumber(float(i));
    EXPECT_EQ(hall.read("$list[5]"), nullptr);
    // The failed read left the count at 3; only the write below changes it.
    EXPECT_EQ(hall.variable("$list")->asArray()->count(), 3);
    ASSERT_NE(hall.write("$list[5]"), nullptr);
    EValueArray* list = hall.variable("$list")->asArray();
    EXPECT_EQ(list->count(), 6);
    // Writing index 5 raised the count from 3 to 6 but filled only that position. Positions 3 and
    // 4 are null pointers, so code that walks an array has to allow for them.
    EXPECT_EQ(arrayItem(list, 3), nullptr);
    EXPECT_EQ(arrayItem(list, 4), nullptr);

    // Writing an item of a number turns the variable into an array.
    hall.variable("$n")->setNumber(3);
    hall.write("$n[0]")->setNumber(1);
    EXPECT_NE(hall.variable("$n")->asArray(), nullptr);

    // Object members are made on writing; element members mark the element touched.
    EXPECT_EQ(hall.read("*box.size"), nullptr);
    hall.write("*box.size")->setNumber(2);
    EXPECT_EQ(EValue::readNumber(hall.read("*box.size")), 2);
    hall.write("*box.items[2]")->setNumber(5);
    EXPECT_EQ(EValue::readNumber(hall.read("*box.items[2]")), 5);
    // Checked just before the member write, so that nothing earlier can account for the mark.
    EXPECT_FALSE(hall.door->touched);
    hall.write("$door.x")->setNumber(4);
    EXPECT_TRUE(hall.door->touched);
    // The item $n[0] holds the number 1, which has no members, so the read gives null and reports
    // nothing.
    EXPECT_EQ(hall.read("$n[0].x"), nullptr);

    // Named objects of a scene.
    EXPECT_EQ(hall.read("hall::$door")->asElement(), FakeScene::opaque(hall.door));
    // With no scene name in front of the double colon, the context's own scene is meant.
    EXPECT_EQ(hall.read("::$$crowd")->asGroup(), FakeScene::opaque(hall.crowd));
    EXPECT_EQ(hall.read("hall::@walk")->asTask(), hall.context->findOrCreateTask("walk"));
    EXPECT_EQ(hall.read("hall::missing", 'e'), nullptr);
    hall.variable("#door")->setNumber(9);
    // Two spellings of one variable: the scene may stand inside the name, as in #hall:door, or in
    // front of it, as in hall::#door.
    EXPECT_EQ(EValue::readNumber(hall.read("#hall:door")), 9);
    EXPECT_EQ(EValue::readNumber(hall.read("hall::#door")), 9);

    // None of the references so far reported an error, including the reads that gave null. Only
    // the two malformed ones below do.
    EXPECT_TRUE(hall.host.takeErrors().empty());
    hall.reference("x]", '*');
    EXPECT_EQ(hall.host.takeErrors(), (Lines{"Error: Invalid indexing - missing ["}));
    hall.reference("hall::door", '*');
    EXPECT_EQ(hall.host.takeErrors(), (Lines{"Error: Invalid scene object type"}));
}

TEST(HoScriptCompiler, itemVariablesShareTheirArrayCell) {
    // A name ending in _03 and the index [3] must lead to one cell whichever is made first, so
    // each order gets a Hall of its own.
    for (bool itemFirst : {true, false}) {
        Hall hall;
        EValue* item = nullptr;
        EValue* indexed = nullptr;
        if (itemFirst) {
            item = hall.variable("#score_03");
            indexed = hall.write("#score[3]");
        } else {
            indexed = hall.write("#score[3]");
            item = hall.variable("#score_03");
        }
        EXPECT_EQ(item, indexed) << itemFirst;
    }
}

TEST(HoScriptCompiler, gameWideArraysOutliveTheSceneContext) {
    FakeHost host;
    HoScriptContext* room = host.addScene("room", "data/scenes/room");
    EValue* cell = room->newValueCell();
    // The ## prefix places the variable in the game's context, although the reference is compiled
    // and resolved in the room's.
    room->compileReference('v', "##inventory[2]", cell);
    room->resolveValue(cell, kResolveWrite)->setNumber(42);
    host.removeScene("room"); // its context, value pool and compiled records go
    // Looked up through the game's context, since room and cell both went with the scene and must
    // not be used any more.
    EValue* list = host.game->findOrCreateVariable("##inventory")->value;
    EXPECT_EQ(EValue::readNumber(arrayItem(list->asArray(), 2)), 42);
}

// A cell kept past its statement (the cell an effect ticks) is held with the lifetime of the
// memory it lives in, whichever scene's statement names it: it reads null once that memory's
// scene is cleared.
TEST(HoScriptCompiler, keptCellsLiveAsLongAsTheirMemory) {
    FakeHost host;
    ELifetime hallLife, roomLife;
    for (auto [name, life] : {std::pair{"hall", &hallLife}, std::pair{"room", &roomLife}}) {
        host.addScene(name, (std::string("data/scenes/") + name).c_str());
        // The scene gets its stamp before its context is rebuilt, and the contexts are fetched
        // only after this loop, so the pointers used below are those of the rebuilt ones.
        host.scene(name)->lifetime = life->stamp();
        host.rebuildContext(name);
    }
    HoScriptContext* hall = host.context("hall");
    HoScriptContext* room = host.context("room");
    const auto cell = [](HoScriptContext* context, const char* token) {
        EValue* reference = context->newValueCell();
        context->compileReference('v', token, reference);
        return context->resolveCell(reference, kResolveWrite);
    };
    cell(hall, "$list[2]")->setNumber(4);
    struct Row {
        const char* token; // written in the room
        uint32_t lifetime;
    };
    // Every token is resolved in the room, yet the stamp follows the owner of the memory: the hall
    // for names with hall:, the room for plain ones, and forever for the game-wide ##score.
    const Row rows[] = {{"$hall:count", hallLife.stamp()}, {"$count", roomLife.stamp()},
                        {"$hall:list[2]", hallLife.stamp()}, {"$list[1]", roomLife.stamp()},
                        {"##score", ELifetimes::kForever}};
    std::vector<EValuePosition> kept;
    for (const Row& row : rows) {
        kept.push_back(cell(room, row.token));
        EXPECT_TRUE(kept.back().get()) << row.token;
        EXPECT_EQ(kept.back().stamp(), row.lifetime) << row.token;
    }
    // Taken before renew changes the stamp. The rows hold the old stamps by value, so exactly
    // those equal to this one must now read null and the others must still be reachable.
    const uint32_t hallBefore = hallLife.stamp();
    hallLife.renew(); // the hall is cleared
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].get() == nullptr, rows[i].lifetime == hallBefore) << rows[i].token;
}

TEST(HoScriptCompiler, profileVariablesFollowTheSelectedProfile) {
    Hall hall;
    EValue profileIndex;
    hall.host.state.profileIndexCell = &profileIndex;
    // No profile is selected while the index cell is empty: the value gets the kind of a variable
    // but a null pointer, which callers have to expect.
    EValue unselected = hall.compile('v', "#&gold");
    EXPECT_EQ(unselected.kind(), vtVariable);
    EXPECT_EQ(unselected.asVariable(), nullptr);
    profileIndex.setNumber(2);
    EValue selected = hall.compile('v', "#&gold");
    ASSERT_NE(selected.asVariable(), nullptr);
    EXPECT_EQ(selected.asVariable(), hall.host.profileVariable(2, "#&gold"));
    // Both compiles were recorded, also the one made while no profile was selected.
    ASSERT_EQ(hall.scene->profileReferences.size(), 2u);
    EXPECT_EQ(hall.scene->profileReferences[0].first, gameNames().findName("#&gold"));
}

TEST(HoScriptCompiler, errorsReadErrorPrefixAndAlwaysSetTheFlag) {
    FakeScene scene("lonely", "data");
    HoScriptContext context(nullptr, &scene);
    KLog::clear();
    context.reportError("something");
    // The flag is set even though this context was made without its first argument and the text
    // does not reach the log.
    EXPECT_TRUE(context.state().scriptErrorFlag);
    EXPECT_FALSE(testsupport::logHas("something"));

    Hall hall;
    // A text this long shows that the message is not cut to a fixed length.
    hall.context->reportError(std::string(2000, 'x'));
    std::vector<std::string> errors = hall.host.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error: " + std::string(2000, 'x'));
}

TEST(HoScriptCompiler, hugeIndicesAreRefusedWithoutGrowingTheArray) {
    Hall hall;
    EXPECT_EQ(hall.write("$big[2000000000]"), nullptr);
    // The message names 1048577, one more than 1048576, and not the index written in the token:
    // the index has been capped by the time it is refused.
    EXPECT_EQ(hall.host.takeErrors(), (Lines{"Error: Array index out of range: 1048577"}));
    EXPECT_EQ(hall.read("$big[2000000000]"), nullptr);
    EXPECT_TRUE(hall.host.takeErrors().empty());
    EValueArray* big = hall.variable("$big")->asArray();
    // After the refused write the variable may hold no array or a small one; either will do, as
    // long as no room was reserved for the huge index.
    EXPECT_TRUE(big == nullptr || big->capacity() < 100);
    EXPECT_EQ(hall.read("$big[-1]"), nullptr);
}

TEST(HoScriptCompiler, anonymousObjectsNeverShareANameAfterReseeding) {
    Hall hall;
    KRandom::seedRand(7);
    HoScriptObject* first = hall.context->findOrCreateObject("");
    // The same seed makes the generator repeat its numbers, so a name built from them alone would
    // come out the same again. The second object must still get a new one.
    KRandom::seedRand(7);
    HoScriptObject* second = hall.context->createAnonymousObject();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->name, second->name);
    // The prefix o_ and eight more characters make the 10.
    EXPECT_EQ(std::string(first->name).size(), 10u);
    EXPECT_EQ(std::string(first->name).substr(0, 2), "o_");
}

TEST(HoScriptCompiler, soundVariantsNeverRepeatAndHeldSoundsAreGivenBack) {
    ScriptFolder folder;
    HoResourceManager resources(nullptr);
    Hall hall;
    hall.host.resources = &resources;
    // The command is never run; only its first parameter is used, as the place that holds the
    // sound.
    HoScriptCommand* play = hall.context->newCommand(HoScriptRegistry::findText("set"));
    hall.context->compileParameter('s', "knock:3", &play->parameters[0]);
    HoSound* knock = play->parameters[0].asSound();
    ASSERT_NE(knock, nullptr);
    ASSERT_EQ(knock->variants.count(), 3);
    KRandom::seed(99);
    std::set<HoSound*> used;
    // Starting from null lets the first choice pass the check against repeats. With the fixed seed
    // the 1000 choices are the same in every run.
    HoSound* last = nullptr;
    for (int i = 0; i < 1000; ++i) {
        HoSound* chosen = play->soundArgument(*hall.context, 0);
        ASSERT_NE(chosen, nullptr);
        EXPECT_NE(chosen, last);
        used.insert(chosen);
        last = chosen;
    }
    EXPECT_EQ(used.size(), 3u);

    // A set of one variant gives that one every time.
    hall.context->compileParameter('s', "knock:1", &play->parameters[0]);
    HoSound* only = play->soundArgument(*hall.context, 0);
    EXPECT_EQ(play->soundArgument(*hall.context, 0), only);

    // Without runtime loading, each loadSound adds a use and a held entry, so two calls give 2.
    // With it, a sound that is already held is not counted again, which gives 1. releaseSounds
    // gives back just what is held, so both rounds end at 0 and can share the sound.
    for (bool runtime : {false, true}) {
        hall.host.runtimeLoading = runtime;
        HoSound* sound = knock->variants[0];
        hall.context->loadSound(sound);
        hall.context->loadSound(sound);
        EXPECT_EQ(sound->useCount, runtime ? 1 : 2) << runtime;
        EXPECT_EQ(hall.context->heldSoundCount(), runtime ? 1 : 2) << runtime;
        hall.context->releaseSounds();
        EXPECT_EQ(sound->useCount, 0) << runtime;
        EXPECT_EQ(hall.context->heldSoundCount(), 0) << runtime;
        EXPECT_FALSE(sound->scriptHeld);
        // A load after the release must count afresh, and a single unloadSound must undo it in
        // both modes.
        hall.context->loadSound(sound);
        hall.context->unloadSound(sound);
        EXPECT_EQ(sound->useCount, 0) << runtime;
    }
}
