#include "../Content/ClearedScenesFixture.h"
#include "support/TestNames.h"

#include "Core/App/HoTrig.h"
#include "Game/Content/Natives/HoContentNatives.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An argument of the hall for each kind of scene object a command's signature names; null for
// the kinds that name no scene object.
const char* hallArgument(char letter) {
    switch (letter) {
    case 'e': return "hall:chest";
    case 'g': return "$$hall:hg";
    case 'f': return "&hall:hf";
    case 't': return "@hall:ht";
    case 'a': return "hall:hs";
    case 'v':
    case '*': return "$hall:hv";
    default: return nullptr;
    }
}

// What stands in the other positions: the room, the coin, a name, a number (5: an effect's or a
// wait's time, long enough that its work still runs when the hall is cleared).
const char* otherArgument(char letter) {
    switch (letter) {
    case 'c': return "room";
    case 'i': return "^coin";
    case 'X': return "copy";
    case 's':
    case 'm': return "none";
    default: return "5";
    }
}

// The command with the hall's objects in every position that takes one, up to its first block,
// except that the room's lamp is the first element of a command that takes more objects (the
// element acted on, which then keeps the hall's); empty when it takes none.
std::string statementOf(const HoScriptCommandDescription& row) {
    std::string line = row.name;
    int objects = 0;
    const char* end = row.signature;
    while (*end && *end != 'b' && *end != 'B')
        objects += hallArgument(*end++) ? 1 : 0;
    bool lampGiven = objects < 2;
    for (const char* letter = row.signature; letter != end; ++letter) {
        const char* hall = hallArgument(*letter);
        if (*letter == 'e' && !lampGiven) {
            hall = "$lamp";
            lampGiven = true;
        }
        line += std::string(" ") + (hall ? hall : otherArgument(*letter));
    }
    return objects > 0 ? line : std::string();
}

// Commands that leave the room for good or end the game: the case needs the room shown.
bool leavesTheRoom(const char* name) {
    for (const char* prefix : {"goto", "quit", "exit", "restart", "close", "load", "change_content", "open_url"})
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

class CommandsAcrossClearedScenesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }
    void TearDown() override { stage.stop(); }

    // The statement runs in the room with the hall's objects, frames pass, the hall is cleared,
    // frames pass over the room and the bar, and the statement runs again, now naming the new
    // hall's objects.
    void acrossAClear(const std::string& statement) {
        SCOPED_TRACE(statement);
        stage.start("");
        stage.run("room", statement);
        stage.frames(2);
        stage.run("room", "goto_clean hall");
        stage.settle();
        stage.walkTo("room");
        stage.frames(3);
        stage.run("room", statement);
        stage.frames(2);
    }

    ClearedScenesStage stage;
};

// Work a statement leaves running with another scene's objects when that scene is cleared: the
// statements run in one scene, frames pass, the other scene is cleared (or left in a lazy walk),
// then frames draw, hover and tick in every scene shown, and the player asks for hints.
struct PendingWork {
    const char* name;
    const char* settings;
    ClearedScenesScripts scripts;
    const char* shown; // the scene the player walks to first
    const char* scene; // runs the statements
    const char* statements;
    const char* clearFrom; // runs "clear"; null: the player walks to the scene named by clear
    const char* clear;
};

ClearedScenesScripts roomScript(const char* text) {
    ClearedScenesScripts scripts;
    scripts.room = text;
    return scripts;
}

const char* const kLazy = "lazy_load=1\nsingle_scene=1\n";

const PendingWork kPendingWork[] = {
    {"an item's close-up calls always_check from the bar", "", {}, "room",
     "room", "pick ^box", "room", "goto_clean box"},
    {"an effect's callbacks are another scene's function", "", {}, "room", "room",
     "effect_rotate $lamp 90 50 &hall:hf &hall:hf", "room", "goto_clean hall"},
    {"a hud effect calls a function of a location left in a lazy walk", kLazy, {},
     "hall", "hud", "effect_rotate $face_icon 90 50 &hall:hf &hall:hf", nullptr, "room"},
    {"a number ramp drives another scene's cell", "", {}, "room", "room",
     "effect_tick $hall:hn 100 50", "room", "goto_clean hall"},
    {"the hud ramps a cell of a location left in a lazy walk", kLazy, {}, "room", "hud",
     "set $room:rn 0\neffect_tick $room:rn 100 50", nullptr, "hall"},
    {"a page turn shows the pictures of a cleared scene", "", {}, "room", "hud",
     "effect_changepage $face_icon room:lamp room:lamp 50", "hud", "goto_clean room"},
    {"sand runs over a picture of a cleared scene", "", {}, "room", "room",
     "set_image hud:face_icon $lamp\neffect_sand hud:face_icon 50 4 4", "hud", "goto_clean room"},
    {"a looping skeleton calls another scene's function after each loop", "",
     {}, "room", "room", "sp_load $lamp puppet\nsp_animate $lamp idle 1\nsp_after_loop $lamp &hall:hf", "room",
     "goto_clean hall"},
    {"a skeleton's event calls another scene's function", "", {}, "room", "room",
     "sp_load $lamp puppet\nsp_animate $lamp wave 1\nsp_after_event $lamp beat &hall:hf", "room", "goto_clean hall"},
    {"a skeleton carries another scene's element on a slot", "", {}, "room",
     "room", "sp_load $lamp puppet\nsp_animate $lamp wave 1\nsp_attach_element $lamp hall:chest arm", "room",
     "goto_clean hall"},
    {"an item in the bar is framed by inventory_frame", "", {}, "room", "room", "pick ^coin",
     "room", "goto_clean inventory_frame"},
    {"an item in the bar is framed by inventory_plus", "", {}, "room", "room", "pick ^box",
     "room", "goto_clean inventory_plus"},
    {"a task is bound to another scene's element", "",
     roomScript("task rt $lamp {\n on_click 0 {\n }\n}\n"), "room", "room", "task_add @rt hall:chest", "room",
     "goto_clean hall"},
    {"an untangle string hangs between another scene's pins", "", {}, "room_zz_untangle",
     "room_zz_untangle", "new_untangle_string hall:chest hall:chest2", "room_zz_untangle", "goto_clean hall"},
    {"a keyframe raises another scene's signal", "", {}, "room", "room",
     "event hall:hs $wheel 0.2\nanimate $wheel 0 0", "room", "goto_clean hall"},
    {"the hud's keyframe raises a signal of a location left in a lazy walk", kLazy,
     roomScript("on ping {\n}\n"), "room", "hud", "event room:ping $spinner 0.2\nanimate $spinner 0 0", nullptr,
     "hall"},
};

class PendingWorkAcrossAClear : public CommandsAcrossClearedScenesTest,
                                public ::testing::WithParamInterface<PendingWork> {};

} // namespace

// Every command of the registered tables that takes an element, group, function, task, signal
// or value (a list, a picture through its element) runs in the room with the hall's, across a
// clean reload of the hall: nothing reads the old hall's memory (the sanitizer build) and the
// second run acts on the new hall or on nothing.
TEST_F(CommandsAcrossClearedScenesTest, EveryCommandLetsGoOfAClearedScenesObjects) {
    ASSERT_TRUE(stage.ready());
    stage.start(""); // the tables register with the first game
    int run = 0;
    for (int t = 0; t < HoScriptRegistry::tableCount(); ++t)
        for (const HoScriptCommandDescription* row = HoScriptRegistry::table(t); row && row->name[0]; ++row) {
            const std::string statement = statementOf(*row);
            if (row->kind != kCommandPlain || statement.empty() || leavesTheRoom(row->name))
                continue;
            acrossAClear(statement);
            ++run;
        }
    EXPECT_GT(run, 100);
}

// The game script's native functions, each called with the hall's chest.
TEST_F(CommandsAcrossClearedScenesTest, EveryNativeLetsGoOfAClearedScenesObjects) {
    ASSERT_TRUE(stage.ready());
    for (int i = 0; i < kContentNativeCount; ++i)
        if (!leavesTheRoom(kContentNatives[i].name))
            acrossAClear(std::string("call &game:") + kContentNatives[i].name + " hall:chest");
}

// Nothing of a cleared scene is read or written while the work it was given goes on (the
// sanitizer build), whether the work's scene or the named one goes.
TEST_P(PendingWorkAcrossAClear, LetsGoOfTheClearedScene) {
    const PendingWork& c = GetParam();
    ASSERT_TRUE(stage.ready());
    stage.start(c.settings, c.scripts);
    if (std::strcmp(c.shown, "room") != 0)
        stage.walkTo(c.shown);
    stage.run(c.scene, c.statements);
    stage.frames(3);
    if (c.clearFrom)
        stage.run(c.clearFrom, c.clear);
    else
        stage.walkTo(c.clear);
    stage.settle();
    stage.frames(6);
    stage.walkTo(c.shown);
    stage.run("hud", "call &game:engine_request_hint\ncall &game:engine_request_glitter_hint");
    stage.frames(6);
}

INSTANTIATE_TEST_SUITE_P(Rows, PendingWorkAcrossAClear, ::testing::ValuesIn(kPendingWork),
                         [](const ::testing::TestParamInfo<PendingWork>& info) {
                             return testNameOfRow(info.param.name);
                         });
