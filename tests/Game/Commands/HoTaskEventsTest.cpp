/*
 * Tests the blocks inside script tasks and actions, such as on_click, on_use and on_slide, and the
 * commands that change task states. EventStage is both the scene and the event host: tests fill
 * its input record by hand, and it notes what the blocks ask for. The same script is run in three
 * ways: declare() marks elements for the pointer, runPass() lets input set blocks off, and
 * hintPass() collects hint candidates. The script state's mode flags tell the blocks which of
 * these is going on, so each helper switches them back afterwards. exec() runs single statements
 * between passes.
 */
#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/Events/HoEventHost.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"
#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using scenecommands::SceneStage;
using Lines = std::vector<std::string>;

namespace {

// "record_quiet": records whether "msg" is kept quiet now.
void cmdRecordQuiet(HoScriptContext& context, HoScriptCommand&) {
    // Goes to the same list as "record", so the order of the two can be checked together.
    scripttest::recorded.push_back(context.state().msgSuppressed ? "quiet" : "loud");
}

// The row without a name or handler closes the table, so new commands go above it.
HoScriptCommandDescription gRows[] = {
    {kCommandPlain, "record_quiet", "", cmdRecordQuiet},
    {kCommandPlain, "", "", nullptr},
};

// An item of the inventory, as far as the blocks see one: a value they hand to the host.
HoInventoryItem* fakeItem() {
    // The storage is static, so each call gives the same address and items can be compared by
    // pointer. No item object lives there: the pointer may be passed on and compared but not
    // followed.
    alignas(8) static char storage[8];
    return reinterpret_cast<HoInventoryItem*>(storage);
}

// The events scene under a content set that records what the blocks ask of it, with an
// input record the tests fill as the pointer pass would.
class EventStage : public SceneStage, public HoEventHost {
public:
    // Everything the script may refer to is ready before run(script), which therefore stays last.
    // Passing false for withOverHud leaves that scene null, and the name then goes to the base
    // class's lookup.
    explicit EventStage(const std::string& script, bool withOverHud = true) : SceneStage("events") {
        static std::once_flag once;
        // The registry outlives a single stage, so the rows are added once for the whole process
        // and not for each of the many stages built here.
        std::call_once(once, [] { HoScriptRegistry::registerTable(gRows, -1); });
        showHint.setNumber(1);
        // The state reads "##show_hint" through this pointer, so hintPass changes the setting by
        // writing to the member.
        state.showHintCell = &showHint;
        if (withOverHud)
            overHud = makeScene("over_hud");
        variable("$item")->setInventoryItem(fakeItem());
        run(script);
    }

    HoSceneInputRecord* inputRecord() override { return &input; }
    void pointerPosition(float& x, float& y) override {
        x = pointerX;
        y = pointerY;
    }
    bool lazyLoading() const override { return lazy; }
    HoScene* findScene(const char* name) const override {
        if (overHud && name && std::strcmp(name, "over_hud") == 0)
            return overHud.get();
        return SceneStage::findScene(name);
    }

    // Notes a candidate as text: "lamp" for an element, "door+item" when an item goes with it and
    // "-" when there is no element. The answer is set by the test; 1 means a candidate was forced,
    // 0 that it was not.
    int addHintTarget(ESceneElement* element, HoInventoryItem* item) override {
        hints.push_back(std::string(element ? element->name : "-") + (item ? "+item" : ""));
        return hintAnswer;
    }
    bool leftButtonHeld() const override { return held; }
    bool leftButtonLatched() const override { return latched; }
    bool hasLocalizedText(const char* key) const override { return localized.count(key) > 0; }
    void addItemTarget(HoInventoryItem*, ESceneElement* element) override { itemTargets.push_back(element->name); }
    bool itemHintable(HoInventoryItem*, bool) override { return true; }
    void saveChangedScenesLater() override { ++saveRequests; }

    HoScriptTask* task(const char* name) { return scene->scriptContext()->findOrCreateTask(name); }

    // The scene's declaration pass, after the pointer pass cleared the marks.
    void declare() {
        for (ESceneElement* element : heldPointers(scene->elements())) {
            // Marks are only ever added by the blocks, so without this reset those of an earlier
            // pass would still be there. A pointer index of 255 is what -1 becomes in this field.
            element->lookable = element->pickable = element->movable = element->rotatable = false;
            element->clickable = element->slidable = element->gotoable = element->usable = false;
            element->pointerIndex = 255;
        }
        // In this mode the blocks mark elements and leave their bodies alone. It is switched off
        // again so that the next runPass is a normal one.
        state.declarationMode = true;
        scene->scriptContext()->run();
        state.declarationMode = false;
    }
    // One run pass with the record as set, then the record's per-tick slots are cleared.
    void runPass() {
        scene->scriptContext()->run();
        // Copied out before the record is cleared, since the tests look at them after the pass.
        useHandled = input.useHandled;
        hoverItem = input.useHoverItem;
        input.clearPointerRecords();
        // A click lasts one pass. held and latched are not touched here and stay until the test
        // changes them.
        input.click = false;
    }
    // Statements run at once, outside any pass (the init blocks are not run again).
    void exec(const std::string& statements) {
        HoScriptContext* context = scene->scriptContext();
        // A fresh block for each call; its commands have to be bound before it can be executed.
        HoScriptBlock* block = context->newBlock();
        context->parseText(statements.c_str(), block, "room", false);
        block->bindCommands(*context);
        block->execute(*context);
    }
    // The hint search over one task's block, with "##show_hint" as a script left it.
    void hintPass(const char* taskName, float shown, bool glitter = false) {
        HoScriptTask* searched = task(taskName);
        // The parameters of a task are its name, its element and its body, so index 2 is the block
        // to search.
        HoScriptBlock* block = searched->declaration->parameters[2].asBlock();
        state.hintMode = true;
        state.glitterHint = glitter;
        showHint.setNumber(shown);
        // The block is run directly and not through its task, so the current task is set by hand
        // for the search and cleared after it.
        scene->scriptContext()->setCurrentTask(searched);
        block->run(*scene->scriptContext());
        scene->scriptContext()->setCurrentTask(nullptr);
        state.hintMode = state.glitterHint = false;
    }

    std::unique_ptr<HoScene> overHud;
    HoSceneInputRecord input;
    // The cell behind "##show_hint"; 1 unless hintPass writes another value.
    EValue showHint;
    float pointerX = 0, pointerY = 0;
    bool held = false, latched = false, lazy = false;
    int hintAnswer = 1;
    // Counts the requests only; nothing is saved.
    int saveRequests = 0;
    // The record's use slots after the last run pass.
    bool useHandled = false;
    HoInventoryItem* hoverItem = nullptr;
    std::set<std::string> localized;
    Lines hints;
    Lines itemTargets;
};

// Builds a script with one task or action named t and an init block that enables it. For "task",
// "lamp" and "on_look 0 { }" the first line is "task t $lamp {" and init holds "enable @t".
std::string taskOver(const char* kind, const char* element, const std::string& body) {
    return std::string(kind) + " t $" + element + " {\n" + body + "\n}\ninit {\n enable @t\n}\n";
}

} // namespace

TEST(HoEventBlocks, theInputRecordSetsOffEachBlockOnce) {
    using Set = std::function<void(HoSceneInputRecord&, ESceneElement*)>;
    // One block, the input that sets it off, and whether it counts as an interaction, which a task
    // has to answer by completing.
    struct Case {
        const char* block;
        Set set;
        bool interacts;
    };
    const Case cases[] = {
        {"on_click 0", [](auto& r, auto* e) { r.clickElement = e; }, true},
        {"on_look 0", [](auto& r, auto* e) { r.lookClick = e; }, true},
        {"on_pick 0", [](auto& r, auto* e) { r.pickClick = e; }, true},
        {"on_rotate", [](auto& r, auto* e) { r.dragPress = e; }, true},
        {"on_goto 0", [](auto& r, auto* e) { r.gotoClick = e; }, false},
        {"on_start_move", [](auto& r, auto* e) { r.startMoveElement = e; }, false},
        {"on_move $door 0 0", [](auto& r, auto* e) { r.moveElement = e; }, false},
        {"on_end_move", [](auto& r, auto* e) { r.endMoveElement = e; }, false},
        {"on_hover", [](auto& r, auto* e) { r.hoverEnterElement = e; }, false},
        {"on_hovering", [](auto& r, auto* e) { r.hoverElement = e; }, false},
        {"on_mouse_out", [](auto& r, auto* e) { r.mouseOutElement = e; }, false},
    };
    // Each row gets its own stage, as the interacting blocks settle their task. One "ran" from
    // three passes shows two things: input for the door is ignored, and the third pass finds the
    // record cleared.
    for (const Case& c : cases) {
        EventStage stage(taskOver("task", "lamp", std::string(c.block) + " { record ran }"));
        HoScriptTask* task = stage.task("t");
        c.set(stage.input, &stage.element("door")); // another element: nothing
        stage.runPass();
        c.set(stage.input, &stage.element("lamp"));
        stage.runPass();
        stage.runPass();
        EXPECT_EQ(stage.taken(), (Lines{"ran"})) << c.block;
        // An interaction that does not complete its task is an error, and completes it.
        EXPECT_EQ(stage.takeErrors().size(), c.interacts ? 1u : 0u) << c.block;
        EXPECT_EQ(task->state, c.interacts ? kTaskSettled : kTaskEnabled) << c.block;
    }

    // The same click with "complete" in the body: no error this time, and the task counts as
    // completed.
    EventStage task(taskOver("task", "lamp", "on_click 0 {\n record ran\n complete\n}"));
    task.input.clickElement = &task.element("lamp");
    task.runPass();
    EXPECT_EQ(task.taken(), (Lines{"ran"}));
    EXPECT_TRUE(task.takeErrors().empty());
    EXPECT_EQ(EValue::readNumber(&task.task("t")->isCompleted), 1);

    // An action has no such duty: it runs on each click, reports nothing here and stays enabled.
    EventStage action(taskOver("action", "lamp", "on_click 0 { record ran }"));
    for (int i = 0; i < 2; ++i) {
        action.input.clickElement = &action.element("lamp");
        action.runPass();
    }
    EXPECT_EQ(action.taken(), (Lines{"ran", "ran"}));
    EXPECT_EQ(action.task("t")->state, kTaskEnabled);
}

TEST(HoEventBlocks, pressedAndReleasedFollowTheButton) {
    EventStage stage(taskOver("action", "lamp", "on_pressed 0 { record pressed }\non_released 0 { record released }"));
    ESceneElement* lamp = &stage.element("lamp");
    stage.input.hoverElement = lamp; // hovering without the button going down
    stage.runPass();
    // Set again because runPass cleared it. Only hovering together with a click counts as a press.
    stage.input.hoverElement = lamp;
    stage.input.click = true;
    stage.held = true;
    stage.runPass();
    stage.runPass(); // still held, elsewhere
    EXPECT_EQ(stage.taken(), (Lines{"pressed"}));
    stage.held = false;
    // The release is reported once over the next two passes, although the pointer is no longer on
    // the lamp. The press was remembered in eventPressElement, which is null again at the end.
    stage.latched = true; // the tick of the release, the pointer elsewhere
    stage.runPass();
    stage.latched = false;
    stage.runPass();
    EXPECT_EQ(stage.taken(), (Lines{"released"}));
    EXPECT_EQ(stage.input.eventPressElement, nullptr);
}

TEST(HoEventBlocks, usingItemsAndToolsAndTheDummyUse) {
    EventStage stage(taskOver("action", "door", "on_use $item 2 { record item }\non_use $key 1 { record tool }"));
    ESceneElement* door = &stage.element("door");
    ESceneElement* key = &stage.element("key");
    // Even without input the pass prepares the tool: the key learns its target and can be taken
    // and clicked.
    stage.runPass();
    EXPECT_EQ(key->useTarget, door);
    EXPECT_TRUE(key->takeable && key->clickable);

    // Item in hand, pointer over the door and the click on it all arrive in one pass; the item's
    // block runs and the tool's does not.
    stage.input.heldItem = stage.input.usedItem = fakeItem();
    stage.input.useTargetElement = stage.input.useTargetClick = door;
    stage.runPass();
    EXPECT_EQ(stage.taken(), (Lines{"item"}));
    EXPECT_TRUE(stage.useHandled);
    EXPECT_EQ(door->pointerIndex, 1); // both rows set it over the target; the tool's came last

    stage.input.heldItem = nullptr;
    // Now an element is carried and no item is held, so the other of the two blocks answers the
    // same click.
    stage.input.carriedElement = key;
    stage.input.useTargetClick = door;
    stage.runPass();
    EXPECT_EQ(stage.taken(), (Lines{"tool"}));

    // Hovering with the item held tells which item the target takes.
    stage.input.carriedElement = nullptr;
    stage.input.heldItem = fakeItem();
    // Hovering without a click runs no body and leaves useHandled false; it only names the item in
    // useHoverItem.
    stage.input.useHoverElement = door;
    stage.runPass();
    EXPECT_EQ(stage.hoverItem, fakeItem());
    EXPECT_FALSE(stage.useHandled);
    EXPECT_TRUE(stage.taken().empty());

    // A click with nothing held: the scene's own answer when localized, else the generic one.
    EventStage dummy(taskOver("task", "door", "on_use $item 0 { record used }") +
                     "task open_door $door {\n on_use $item 0 { record used }\n}\n"
                     "fun on_generic_dummy_use %text {\n record dummy %text\n}\n");
    // The init block made by taskOver enables only t, so the second task on the door is enabled
    // here.
    dummy.exec("enable @open_door");
    dummy.input.useClickElement = &dummy.element("door");
    dummy.runPass();
    // One line from each of the two tasks on the door, both with the generic key as no text of
    // their own exists yet.
    EXPECT_EQ(dummy.taken(), (Lines{"dummy msg_dummy_use", "dummy msg_dummy_use"}));
    EXPECT_TRUE(dummy.useHandled);
    // The key is made of the scene name "events" and the task name "open_door". Only that task
    // finds its own text now; t still gives the generic one.
    dummy.localized.insert("events_dummy_use_open_door");
    dummy.input.useClickElement = &dummy.element("door");
    dummy.runPass();
    EXPECT_EQ(dummy.taken(), (Lines{"dummy msg_dummy_use", "dummy events_dummy_use_open_door"}));
}

TEST(HoEventBlocks, dummyUseRunsQuietlyWhenTheGameAnswersItself) {
    const std::string script = taskOver("action", "door", "on_dummy_use {\n record_quiet\n}") +
                               "fun on_unique_dummy {\n record unique\n}\n";
    // The empty string leaves "##unique_dummy" unset, which behaves like 1: the block runs loud
    // and nothing follows. With 0 it runs with "msg" kept quiet, and on_unique_dummy is called
    // after it.
    for (const char* setting : {"", "1", "0"}) {
        EventStage stage(script);
        if (*setting)
            stage.variable("##unique_dummy")->setNumber(std::stof(setting));
        stage.input.useClickElement = &stage.element("lamp"); // another element
        stage.runPass();
        stage.input.useClickElement = &stage.element("door");
        stage.runPass();
        const Lines expected = std::string(setting) == "0" ? Lines{"quiet", "unique"} : Lines{"loud"};
        EXPECT_EQ(stage.taken(), expected) << setting;
        // The quiet state must end with the block, or later messages would be lost.
        EXPECT_FALSE(stage.state.msgSuppressed);
    }
}

TEST(HoEventBlocks, theDeclarationPassMarksElements) {
    // Several blocks mark the same element here, and the pointer index of the last one stays. For
    // the lamp that is on_look, whose "abc" is no number and gives -1, so the 3 from on_click is
    // overwritten.
    EventStage stage("task a $lamp {\n on_click 2.6 { }\n on_look abc { }\n}\n"
                     "task b $door {\n on_move $lamp 1.6 7 { }\n on_use $item 0 { }\n}\n"
                     "task c $shelf {\n on_use $key 0 { }\n on_goto 4 { }\n}\n"
                     "task d $slider {\n on_pick 1 { }\n}\n"
                     "init {\n enable @a\n enable @b\n enable @c\n enable @d\n}\n");
    stage.element("slider").visible = false;
    stage.declare();
    const ESceneElement& lamp = stage.element("lamp");
    EXPECT_TRUE(lamp.clickable && lamp.lookable);
    EXPECT_EQ(lamp.pointerIndex, 255); // the look's text index (-1) came last
    const ESceneElement& door = stage.element("door");
    EXPECT_TRUE(door.movable);
    EXPECT_EQ(door.dropTarget, &lamp);
    // The mode 1.6 is rounded to 2; the next value, 7, becomes the pointer index.
    EXPECT_EQ(door.dropMode, 2);
    EXPECT_EQ(door.pointerIndex, 7);
    EXPECT_EQ(stage.itemTargets, (Lines{"door"}));
    const ESceneElement& shelf = stage.element("shelf");
    EXPECT_TRUE(shelf.usable && shelf.gotoable);
    EXPECT_EQ(shelf.pointerIndex, 4);
    // A second declaration must not list the shelf twice, so the count below stays 1.
    stage.declare();
    EXPECT_EQ(stage.input.dropTargets.count(), 1);
    EXPECT_EQ(stage.input.dropTargets[0], &shelf);
    EXPECT_FALSE(stage.element("slider").pickable); // hidden: no mark

    // With no second block to overwrite it, the rounded index of on_click can be seen: 2.6 gives
    // 3.
    EventStage rounded(taskOver("task", "lamp", "on_click 2.6 { }"));
    rounded.declare();
    EXPECT_EQ(rounded.element("lamp").pointerIndex, 3);
}

// Each row runs one hint search over a single block and compares the candidates offered to the
// host.
TEST(HoEventBlocks, theHintSearchOffersCandidates) {
    struct Case {
        const char* kind;
        const char* element;
        const char* block;
        bool noHint;
        float showHint;
        bool glitter;
        Lines offered;
    };
    // The rules differ from block to block. on_click, on_pick and on_look offer their element for
    // tasks but not for the actions tried here, while on_goto with the setting at 2 does so for an
    // action. A setting of 0 silences click, pick and item use, but not a tool: "on_use $key"
    // offers the key itself and not the door. on_hint offers a candidate without an element.
    const Case cases[] = {
        {"task", "lamp", "on_click 0", false, 1, false, {"lamp"}},
        {"action", "lamp", "on_click 0", false, 1, false, {}},
        {"task", "lamp", "on_click 0", true, 1, false, {}},
        {"task", "lamp", "on_click 0", false, 0, false, {}},
        {"task", "lamp", "on_pick 0", true, 1, false, {"lamp"}}, // no-hint is not asked
        {"task", "lamp", "on_pick 0", false, 0, false, {}},
        {"task", "lamp", "on_look 0", false, 0, true, {"lamp"}}, // glitter skips "##show_hint"
        {"action", "lamp", "on_look 0", false, 1, false, {}},
        {"task", "mg_puzzle", "on_look 0", false, 1, true, {"mg_puzzle"}},
        {"action", "lamp", "on_goto 0", false, 2, false, {"lamp"}},
        {"task", "lamp", "on_goto 0", false, 1, false, {}},
        {"task", "door", "on_use $item 0", false, 1, false, {"door+item"}},
        {"task", "door", "on_use $item 0", false, 0, false, {}},
        {"task", "door", "on_use $key 0", false, 0, false, {"key"}},
        {"action", "door", "on_use $key 0", false, 1, false, {}},
        {"task", "lamp", "on_hint", false, 1, false, {"-"}},
    };
    for (const Case& c : cases) {
        EventStage stage(taskOver(c.kind, c.element, std::string(c.block) + " { record ran }"));
        stage.element(c.element).noHint.setNumber(c.noHint ? 1 : 0);
        stage.hintPass("t", c.showHint, c.glitter);
        const std::string name = std::string(c.kind) + " " + c.block;
        EXPECT_EQ(stage.hints, c.offered) << name << " show " << c.showHint;
        // A search only asks; no body may run, whatever is offered.
        EXPECT_TRUE(stage.taken().empty()) << name;
    }
}

TEST(HoEventBlocks, theHintSearchQueuesTheScenesBehindPortals) {
    EventStage stage("task t $mg_puzzle {\n on_look 0 { }\n}\n"
                     "task g $door {\n on_goto 0 { }\n}\n"
                     "task h $lamp {\n on_hint { }\n}\n"
                     "init {\n enable @t\n enable @g\n enable @h\n}\n");
    HoScene* behind = stage.overHud.get();
    // One of the two ways to lead to a scene used here: a goto_scene property on the element. The
    // other is portalScene, set on the door below.
    stage.element("mg_puzzle").findProperty("goto_scene", true)->value.setScene(behind);
    stage.hintPass("t", 1);
    // The search queues the element together with the scene behind it and offers no hint for it,
    // as the empty hint list further down confirms.
    ASSERT_EQ(stage.portalQueue.size(), 1u);
    EXPECT_EQ(stage.portalQueue[0]->element, &stage.element("mg_puzzle"));
    EXPECT_EQ(stage.portalQueue[0]->scene, behind);

    ESceneElement& door = stage.element("door");
    door.portalScene = behind;
    stage.hintPass("g", 1, true); // the glitter search never follows portals
    EXPECT_EQ(stage.portalQueue.size(), 1u);
    stage.hintPass("g", 1);
    // The same scene is now queued twice, through the puzzle and through the door: waiting in the
    // queue does not keep it from being added again.
    EXPECT_EQ(stage.portalQueue.size(), 2u);
    using Portal = HoEventHost::ScenePortal;
    // Once the scene is among those searched, it is not queued any more and the count stays at 2.
    stage.searchedScenes.push_back(std::make_unique<Portal>(Portal{nullptr, behind}));
    stage.hintPass("g", 1);
    EXPECT_EQ(stage.portalQueue.size(), 2u);
    // Zoom zones go to their own queue, recorded under the portal being searched.
    Portal through{&stage.element("shelf"), behind};
    // Points at a local, so it is set back to null when this part is done.
    stage.currentPortal = &through;
    door.zoomScene = behind;
    stage.hintPass("g", 1);
    ASSERT_EQ(stage.zoomZoneQueue.size(), 1u);
    // The entry names the shelf, the portal being searched, and not the door that has the zoom
    // zone.
    EXPECT_EQ(stage.zoomZoneQueue[0]->element, &stage.element("shelf"));
    stage.currentPortal = nullptr;
    EXPECT_TRUE(stage.hints.empty());

    stage.hintPass("h", 1);
    EXPECT_EQ(stage.ownHintTasks.count(), 0); // a candidate was forced (the answer 1)
    // When the host forces no candidate, the task is kept in ownHintTasks; with the answer 1 above
    // it was not.
    stage.hintAnswer = 0;
    stage.hintPass("h", 1);
    ASSERT_EQ(stage.ownHintTasks.count(), 1);
    EXPECT_EQ(stage.ownHintTasks[0], stage.task("h"));
}

TEST(HoTaskCommands, statesChangeByTaskAndSubTask) {
    EventStage stage("task t $lamp {\n on_click 0 { }\n}\n"
                     "task u $slider {\n on_click 0 { }\n}\n"
                     "action a $shelf {\n on_click 0 { }\n}\n"
                     "init {\n enable @t\n enable @u\n enable @a\n}\n");
    HoScriptTask* t = stage.task("t");
    // Adds a second sub-task for the door; the first, for the lamp, came with the declaration.
    stage.exec("task_add @t $door");
    ASSERT_EQ(t->subTasks.count(), 2);
    stage.exec("disable @t $door");
    EXPECT_EQ(t->subTasks[1]->state, kTaskDisabled);
    // Naming an element disables its sub-task alone, so the task itself stays enabled.
    EXPECT_EQ(t->state, kTaskEnabled);
    stage.exec("disable @u $lamp"); // no sub-task for the lamp: the task itself
    EXPECT_EQ(stage.task("u")->state, kTaskDisabled);
    EXPECT_EQ(stage.saveRequests, 0);
    // Completing asks for a save only under lazy loading, so the same command is given twice:
    // first without it and no request, then with it and one.
    stage.exec("complete @u");
    EXPECT_EQ(stage.saveRequests, 0);
    stage.lazy = true;
    stage.exec("complete @u");
    EXPECT_EQ(stage.task("u")->state, kTaskCompleted);
    EXPECT_EQ(stage.saveRequests, 1);
    EXPECT_TRUE(stage.scene->changed);

    // Once for the current scene and once for a named one. The second call adds to the list and
    // does not replace it.
    stage.exec("get_tasks_for_scene $list\nget_tasks_for_scene $list #scene");
    const EValueArray* list = stage.variable("$list")->asArray();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4); // t and u twice; never the action
    EXPECT_EQ((*list)[0]->asTask(), t);
}

TEST(HoTaskCommands, temporaryDisablingLeavesOtherStatesAlone) {
    struct Case {
        int32_t before;
        const char* between; // run after the disabling
        int32_t after;
    };
    // A task that was enabled comes back enabled, and one that was disabled or completed stays so.
    // A task completed in between keeps that state, since enabling must not undo it.
    const Case cases[] = {
        {kTaskEnabled, "", kTaskEnabled},
        {kTaskDisabled, "", kTaskDisabled},
        {kTaskCompleted, "", kTaskCompleted},
        {kTaskEnabled, "complete @t", kTaskCompleted},
        {kTaskEnabled, "enable @t", kTaskEnabled},
    };
    for (const Case& c : cases) {
        EventStage stage("task t $lamp {\n on_click 0 { }\n}\naction a $door {\n on_click 0 { }\n}\n"
                         "init {\n enable @a\n}\n");
        HoScriptTask* task = stage.task("t");
        task->setState(c.before);
        stage.exec("tmp_disable_all_tasks #scene");
        EXPECT_EQ(stage.task("a")->state, kTaskEnabled); // actions have their own commands
        if (c.before == kTaskEnabled) {
            EXPECT_EQ(task->state, kTaskDisabled);
            EXPECT_EQ(EValue::readNumber(&task->isEnabled), 1); // written directly: left stale
        }
        // An empty string means that nothing happens between the two commands.
        if (*c.between)
            stage.exec(c.between);
        stage.exec("enable_tmp_disabled_tasks #scene");
        EXPECT_EQ(task->state, c.after) << c.before << " / " << c.between;
        // The mark is cleared in each case, also where the state was not changed back, so a later
        // enabling cannot pick up an old mark.
        EXPECT_EQ(task->temporarilyDisabled, 0);
    }
    // The action commands do the same for actions, which the task commands above leave alone.
    EventStage stage("action a $door {\n on_click 0 { }\n}\ninit {\n enable @a\n}\n");
    stage.exec("tmp_disable_all_actions #scene");
    EXPECT_EQ(stage.task("a")->state, kTaskDisabled);
    stage.exec("enable_tmp_disabled_actions #scene");
    EXPECT_EQ(stage.task("a")->state, kTaskEnabled);
}

TEST(HoTaskCommands, tasksGainElementsAndElementsAreCopied) {
    EventStage stage("task t $lamp {\n on_click 0 { }\n}\ninit {\n enable @t\n}\n");
    HoScriptTask* task = stage.task("t");
    // Adds elements in four ways: by name, by a $$ name, by a list, and by name once more. The
    // list holds the key and the number 5, which is passed over. The key comes twice but is bound
    // once.
    stage.exec("task_add @t $shelf\ntask_add @t $$pair\n"
               "set $list_00 $key\nset $list_01 5\ntask_add @t $list\ntask_add @t $key");
    Lines bound;
    for (const HoScriptTask* sub : task->subTasks)
        bound.push_back(sub->element->name);
    EXPECT_EQ(bound, (Lines{"lamp", "shelf", "door", "key"})); // the lamp's came with the task
    EXPECT_EQ(task->subTasks[0]->state, kTaskEnabled);

    // A name of 300 characters must survive whole, since the copy is looked up by the full name.
    const std::string longName(300, 'n');
    stage.exec("clone_element $lamp " + longName + "\nforce_inherit_z $door");
    ESceneElement* copy = stage.scene->findElement(longName.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(stage.element("lamp").touched);
    // force_inherit_z shows in the element's inherit flags, at the place for z.
    EXPECT_EQ(stage.element("door").inherit[kInheritZ], 1);
}

namespace {

// A slide over the slider: direction 10 degrees, 100 units, 30 degrees either way.
struct SlideStage : EventStage {
    explicit SlideStage(bool withOverHud = true)
        : EventStage(taskOver("task", "slider", "on_slide 10 100 30 { record slid\n complete }"), withOverHud) {}

    // One declaration pass with the pointer at distance along the angle from the start.
    void dragTo(float degrees, float distance) {
        // Turns angle and distance into a point. Screen y grows downwards, so the sine is
        // subtracted and 90 degrees points up: a distance of 60 gives x 0 and y -60 from the
        // start.
        const float radians = degrees * 3.14159265f / 180;
        pointerX = startX + distance * std::cos(radians);
        pointerY = startY - distance * std::sin(radians);
        declare();
    }
    // The progress of the slide is the x2 of the full arrow, from 0 for empty to 1 for complete.
    float fill() { return EValue::readNumber(element("e__arrow_full_").getMember(gameNames().intern("x2"))); }
    float startX = 0, startY = 0;
};

} // namespace

TEST(HoEventBlocks, slidesFillTheArrowAndCompleteAtTheDistance) {
    SlideStage stage;
    // The arrows are looked up after this first declaration, which also marks them and turns them
    // in the slide's direction.
    stage.declare();
    ESceneElement& arrow = stage.element("e__arrow_empty_");
    ESceneElement& fill = stage.element("e__arrow_full_");
    EXPECT_EQ(fill.parent, &arrow);
    EXPECT_TRUE(arrow.slidable);
    EXPECT_EQ(arrow.pointerIndex, 4);
    // The angle is kept one full turn lower, so 10 degrees reads -350.
    EXPECT_FLOAT_EQ(arrow.angle.number(), 10 - 360);
    stage.step(1);

    stage.held = true;
    // The drag starts with a click at distance 0, which fixes the start point. The click is then
    // taken back, so the passes after it only follow the pointer.
    stage.input.click = true;
    stage.dragTo(0, 0);
    stage.input.click = false;
    // 30 degrees lies inside the window of 10 plus or minus 30, and 50 of the 100 units fill the
    // arrow by half.
    stage.dragTo(30, 50);
    EXPECT_NEAR(stage.fill(), 0.5f, 1e-4);
    // 350 is the same as -10, inside a window that runs from -20 to 40.
    stage.dragTo(350, 60); // the window crosses 0 degrees
    EXPECT_NEAR(stage.fill(), 0.6f, 1e-4);
    // Outside the window each pass takes 0.01 away, whatever the distance: 0.6 becomes 0.59 and
    // then 0.58.
    stage.dragTo(180, 60); // outside: the progress drains
    EXPECT_NEAR(stage.fill(), 0.59f, 1e-4);
    stage.dragTo(90, 60);
    EXPECT_NEAR(stage.fill(), 0.58f, 1e-4);
    // Letting go before the full distance loses the progress at once, so the next drag starts from
    // 0.
    stage.held = false;
    stage.declare();
    EXPECT_FLOAT_EQ(stage.fill(), 0);

    stage.held = true;
    stage.input.click = true;
    stage.dragTo(0, 0);
    stage.input.click = false;
    stage.dragTo(20, 100);
    // Going past 100 units does not overfill: the arrow stays at 1.
    stage.dragTo(20, 120);
    // The declaration passes only measure the slide; this run pass carries out the body, which
    // also completes the task.
    stage.runPass();
    EXPECT_EQ(stage.taken(), (Lines{"slid"}));
    EXPECT_FLOAT_EQ(stage.fill(), 1);
    // Both arrows are sent to fade out over a length of 20 once the slide is done.
    EXPECT_FALSE(arrow.fadeTarget);
    EXPECT_EQ(arrow.fadeLength, 20);
    EXPECT_EQ(fill.fadeLength, 20);
}

// Without the over_hud scene there is nowhere to take the arrows from. Two declarations give one
// error, so a missing scene does not fill the log on each pass.
TEST(HoEventBlocks, aSlideWithoutArrowsSaysSoOnce) {
    SlideStage stage(false);
    stage.declare();
    stage.declare();
    EXPECT_EQ(stage.takeErrors(), (Lines{"Error: There is no arrows in over_hud"}));
}
