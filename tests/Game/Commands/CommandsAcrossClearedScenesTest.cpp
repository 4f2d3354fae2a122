#include "../Content/ClearedScenesFixture.h"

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

// What stands in the other positions: the room, the coin, a name, a number.
const char* otherArgument(char letter) {
    switch (letter) {
    case 'c': return "room";
    case 'i': return "^coin";
    case 'X': return "copy";
    case 's':
    case 'm': return "none";
    default: return "1";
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
