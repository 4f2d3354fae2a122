/*
 * Runs short scripts through the real parser, binder and runtime to check how effects call back
 * into them. The registered commands stand between the two sides: test_move starts a move and
 * hands its trailing arguments to HoEffect::attach as callbacks, while note and set leave traces
 * in `notes` or in scene variables. A script has to be parsed, bound and run through its init
 * before an effect exists; the callbacks come later, from updateEffects.
 */
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Effects/Transform/HoEffectMove.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Global because the command handlers are plain functions without a fixture to reach; it has to be
// cleared before each script.
std::vector<std::string> notes;

// "note word": records the word.
void cmdNote(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = context.resolveValue(command.parameter(0), kResolveRead);
    notes.push_back(value ? value->toText() : "null");
}

// "test_move element seconds callbacks": a move to (10, 0), attached as the effect commands do.
void cmdTestMove(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* target = context.resolveValue(command.parameter(0), kResolveRead);
    ESceneElement* element = target ? target->asElement() : nullptr;
    const float time = EValue::readNumber(context.resolveValue(command.parameter(1), kResolveRead));
    // 2 is the index of the first callback argument, after the element and the seconds. Without an
    // element no effect is made.
    if (element)
        HoEffect::attach(new HoEffectMove(0, element, 10, 0, time), 2, context, command);
}

void cmdSet(HoScriptContext& context, HoScriptCommand& command) {
    if (EValue* cell = context.resolveValue(command.parameter(0), kResolveWrite))
        cell->assign(context.resolveValue(command.parameter(1), kResolveRead));
}

HoScriptCommandDescription gRows[] = {
    {kCommandInit, "init", "B", nullptr},
    {kCommandFun, "fun", "fXXXXXXXXB", nullptr},
    {kCommandPlain, "note", "x", cmdNote},
    {kCommandPlain, "set", "v*", cmdSet},
    {kCommandPlain, "test_move", "e*bb", cmdTestMove},
    {kCommandPlain, "", "", nullptr},
};

struct ScriptedEffects : ::testing::Test {
    FakeSceneHost host;
    HoScene& scene = host.addScene("room");
    ESceneElement& lamp = addElement(scene, "lamp");

    void SetUp() override {
        // The registry outlives the fixture, which is built anew for each test, so the table is
        // registered only by the first one.
        static std::once_flag once;
        std::call_once(once, [] { HoScriptRegistry::registerTable(gRows, -1); });
        buildTrigTables();
        notes.clear();
    }
    // Runs the script's init, then steps the lamp's effects until none is left.
    void run(const std::string& text) {
        HoScriptContext* context = scene.scriptContext();
        context->parseText(text.c_str(), context->topBlock(), "room", false);
        context->bind();
        context->runInit();
        // The limit of 20 ends the loop even if an effect never finishes.
        for (int i = 0; i < 20 && lamp.effects.count() > 0; ++i)
            lamp.updateEffects();
    }
    float number(const char* name) { return EValue::readNumber(scene.findVariable(name)->value); }
};

} // namespace

TEST_F(ScriptedEffects, AttachFormsGiveStepAndFinishCallbacks) {
    // 0.03 s is three steps: the first two call the step callback, the third finishes, and the
    // fourth update runs the finish callback. That gives s, s, f. A single callback, function or
    // block, is taken as the finish one.
    struct Row {
        const char* name;
        const char* callbacks;
        std::vector<std::string> notes;
    } rows[] = {
        {"one function finishes", "&f", {"f"}},
        {"two functions step and finish", "&s &f", {"s", "s", "f"}},
        {"a function and a block step and finish", "&s { note block }", {"s", "s", "block"}},
        {"a block finishes", "{ note block }", {"block"}},
        {"nothing", "", {}},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This empties the scene, the fixture's `lamp` included, so each row adds its own element
        // and steps that one instead of calling run().
        scene.clear();
        ESceneElement& element = addElement(scene, "lamp");
        scene.findOrCreateVariable("$lamp")->value->setElement(&element);
        notes.clear();
        HoScriptContext* context = scene.scriptContext();
        std::string text = std::string("fun s %e %id {\n note s\n}\nfun f %e %id {\n note f\n}\n") +
                           "init {\n test_move lamp 0.03 " + row.callbacks + "\n}\n";
        context->parseText(text.c_str(), context->topBlock(), "room", false);
        context->bind();
        context->runInit();
        // Four updates are enough; the other two would show a callback that runs too often.
        for (int i = 0; i < 6; ++i)
            element.updateEffects();
        EXPECT_EQ(notes, row.notes);
        EXPECT_EQ(element.effects.count(), 0);
    }
}

TEST_F(ScriptedEffects, ScriptsSeeTheEffectItsElementAndItsId) {
    scene.findOrCreateVariable("$lamp")->value->setElement(&lamp);
    // Both moves start inside init. A function receives the element and the id as arguments, in
    // that order, while a block has no parameters and reads #effect_element and #effect_id. These
    // are also set right after test_move returns, which is how $started gets the first id.
    run("fun f %e %id {\n set $finished_on %e\n set $finished_id %id\n}\n"
        "init {\n test_move lamp 0.02 &f\n set $started #effect_id\n set $started_on #effect_element\n"
        " test_move lamp 0.02 { set $block_id #effect_id\n set $block_on #effect_element }\n}\n");
    // The second move cancelled the first; each reports its own id.
    const float first = number("$started");
    EXPECT_EQ(scene.findVariable("$started_on")->value->asElement(), &lamp);
    EXPECT_EQ(number("$finished_id"), first);
    EXPECT_EQ(scene.findVariable("$finished_on")->value->asElement(), &lamp);
    EXPECT_EQ(number("$block_id"), first + 1);
    EXPECT_EQ(scene.findVariable("$block_on")->value->asElement(), &lamp);
    // The block's variables are never saved.
    EXPECT_EQ(scene.findVariable("#effect_id")->saved, 0);
    EXPECT_EQ(scene.findVariable("#effect_element")->saved, 0);
    EXPECT_EQ(lamp.x.number(), 10);
}

TEST_F(ScriptedEffects, CallbacksOfAGoneContextDoNothing) {
    scene.findOrCreateVariable("$lamp")->value->setElement(&lamp);
    HoScriptContext* context = scene.scriptContext();
    context->parseText("init {\n test_move lamp 0.02 { note late }\n}\n", context->topBlock(), "room", false);
    context->bind();
    context->runInit();
    // Retired while the move is still under way. The move finishes in its second step and leaves
    // the list in the third update as usual, but its block is not run.
    context->retire();
    for (int i = 0; i < 5; ++i)
        lamp.updateEffects();
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(lamp.effects.count(), 0);
}
