/*
 * Checks how script text becomes the statements of a context's top block: which common files
 * surround a scene's own script, where includes are looked up, and where front-inserted statements
 * land. Each test adds a scene to a fresh FakeHost, loads files or literal text into a block, then
 * flattens the "print" statements into a list, so one comparison covers both content and order.
 * Complaints collect separately in the host, which lets a test show that loading went on after an
 * error.
 */
#include "ScriptHostFixture.h"

#include "Platform/System/KLog.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace {

// What the "print" statements of a block say, nested blocks included (as "{" ... "}").
std::vector<std::string> printed(const HoScriptBlock* block) {
    std::vector<std::string> out;
    for (const HoScriptCommand* command : block->commands) {
        if (command->name() == std::string("print")) {
            // A print whose first parameter holds no token shows up as "?", which makes the
            // comparison fail readably; a std::string must not be built from a null pointer.
            const char* token = command->parameters[0].asToken();
            out.push_back(token ? token : "?");
        }
        for (int i = 0; i < command->parameterCount(); ++i)
            if (const HoScriptBlock* nested = command->parameters[i].asBlock()) {
                // The braces keep nesting visible: without them a statement inside a block would
                // look the same as one beside it.
                out.push_back("{");
                for (std::string& inner : printed(nested))
                    out.push_back(inner);
                out.push_back("}");
            }
    }
    return out;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(HoScriptLoader, loadsTheCommonFilesTheSceneKindsAskFor) {
    ScriptFolder folder;
    struct Case {
        uint32_t kinds;
        Lines loaded;
    };
    // The flags are not simply added up: the hidden object kind alone asks for common_ho, but
    // together with the zoom zone kind it asks for common_zz and common_mho instead.
    const Case cases[] = {
        {0, {"common_pre", "room1", "common_post"}},
        {kSceneGameplay, {"common_pre", "common_gameplay", "room1", "common_post"}},
        {kSceneHiddenObject | kSceneZoomZone, {"common_pre", "common_zz", "common_mho", "room1", "common_post"}},
        {kSceneHiddenObject, {"common_pre", "common_ho", "room1", "common_post"}},
        {kSceneMiniGame | kSceneDialogue, {"common_pre", "common_mg", "common_dia", "room1", "common_post"}},
        {kSceneInventoryHiddenObject | kSceneKho, {"common_pre", "common_iho", "common_kho", "room1", "common_post"}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        HoScriptContext* context = host.addScene("room1", "data/scenes/room1", c.kinds);
        context->loadScripts();
        EXPECT_EQ(printed(context->topBlock()), c.loaded) << "kinds " << c.kinds;
        EXPECT_TRUE(host.errors.empty());
    }
}

TEST(HoScriptLoader, missingFilesAreSkippedWithoutAWord) {
    testsupport::GameFolder empty;
    FakeHost host;
    HoScriptContext* context = host.addScene("room1", "data/scenes/room1", kSceneGameplay | kSceneHiddenObject);
    context->loadScripts();
    // The skipped files must leave no trace in the host's list, the error flag or the log.
    EXPECT_TRUE(context->topBlock()->commands.isEmpty());
    EXPECT_TRUE(host.errors.empty());
    EXPECT_FALSE(host.state.scriptErrorFlag);
    EXPECT_FALSE(testsupport::logHas("Error"));
}

TEST(HoScriptLoader, includesResolveAgainstTheFileBeingParsed) {
    ScriptFolder folder;
    FakeHost host;
    HoScriptContext* context = host.addScene("x", "data/scenes/x");
    context->parseFile("data/scenes/x/x.script", context->topBlock());
    EXPECT_EQ(printed(context->topBlock()),
              (Lines{"scripts_foo", "x_foo", "common_y", "{", "in_block", "nested", "}", "x_end"}));
    EXPECT_TRUE(host.errors.empty());
    // The include statements themselves are never kept.
    for (const std::string& name : commandNames(context->topBlock()))
        EXPECT_NE(name, "include");

    // A generated text has no folder: its includes come from data/scripts.
    HoScriptBlock* block = context->newBlock();
    // Two spellings of the include yield one "scripts_foo", so the second adds nothing to the
    // block.
    context->parseText("include foo\ninclude foo.script", block, "inline", false);
    EXPECT_EQ(printed(block), (Lines{"scripts_foo"}));
}

TEST(HoScriptLoader, includeCyclesEscapesAndMissingFilesAreReportedOnceAndLoadingGoesOn) {
    ScriptFolder folder;
    FakeHost host;
    HoScriptContext* context = host.addScene("x", "data/scenes/x");

    context->parseText("include self\ninclude a\ninclude ../../outside.script\ninclude nowhere\nprint end",
                       context->topBlock(), "room", false);
    EXPECT_EQ(printed(context->topBlock()), (Lines{"self", "after_self", "a", "b", "b2", "end"}));
    EXPECT_EQ(host.takeErrors(),
              (Lines{"Error in script data/scripts/self.script, line 2: Include cycle: self",
                     "Error in script data/scripts/b.script, line 2: Include cycle: a",
                     "Error in script room, line 3: Include refused: ../../outside.script",
                     "Error in script room, line 4: Include file data/scripts/nowhere.script does not exist"}));
}

TEST(HoScriptLoader, frontInsertedStatementsComeFirstInReverseOrder) {
    FakeHost host;
    HoScriptContext* context = host.addScene("x", "data/scenes/x");
    context->parseText("print old", context->topBlock(), "x", false);
    // Each statement goes in at the very front: "old" becomes "one", "old" and then "two", "one",
    // "old".
    context->parseText("print one\nprint two", context->topBlock(), "inline", true);
    EXPECT_EQ(printed(context->topBlock()), (Lines{"two", "one", "old"}));
}
