/*
 * Follows scenes from set-up to teardown: lazy trees that build themselves on first use, events,
 * resource use, reloads, and the closures that scripts leave pending. Small script commands
 * registered here write words into a shared list, so a test can tell which script code ran and in
 * which order. A closure may be made in one scene's context for a task of another scene, and
 * several tests check that both sides let go of it when either scene goes. Many checks depend on
 * which calls set a lazy scene up and which merely read its state.
 */
#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoResource.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/HoSceneCode.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// The commands below are plain functions in a table and have no access to the fixture, so they
// report through variables at file level. SetUp empties this list for each test.
std::vector<std::string> notes;

// "note word": records the word.
void cmdNote(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = context.resolveValue(command.parameter(0), kResolveRead);
    notes.push_back(value ? value->toText() : "null");
}

ESceneElement* endMoveSeen = nullptr;
HoSceneInputRecord* endMoveRecord = nullptr;

// "on_end_move { ... }": notes the element the record names, then runs the block.
void cmdEndMove(HoScriptContext& context, HoScriptCommand& command) {
    // Read before the block runs and while the event is being handled, because the record gets its
    // earlier value back by the time fireEndMove returns.
    endMoveSeen = endMoveRecord ? endMoveRecord->endMoveElement : nullptr;
    command.runBlockParameter(context, 0, true);
}

// Points to an element that dies with the fixture's host, so the tests using it set it back to
// null at their end.
ESceneElement* keeper = nullptr;

// "later { ... }": a blocking closure of the block, delayed by 5 ticks; "keep { ... }": one that
// the keeper element holds.
void cmdLater(HoScriptContext& context, HoScriptCommand& command) {
    context.addDelayedClosure(command.makeClosure(context, 0, false), 5);
}
void cmdKeep(HoScriptContext& context, HoScriptCommand& command) {
    // The closure goes straight into the element's field, not into the context's delayed list, so
    // ticks of the context never reach it.
    keeper->completionClosure = command.makeClosure(context, 0, false);
}

// The row with the empty name closes the table; new commands go before it. "init" and "task" have
// no function here.
HoScriptCommandDescription gRows[] = {
    {kCommandInit, "init", "B", nullptr},
    {kCommandPlain, "note", "x", cmdNote},
    {kCommandTask, "task", "xvb", nullptr},
    {kCommandEvent, "on_end_move", "B", cmdEndMove},
    {kCommandPlain, "later", "b", cmdLater},
    {kCommandPlain, "keep", "b", cmdKeep},
    {kCommandPlain, "", "", nullptr},
};

struct SceneLifecycle : ::testing::Test {
    testsupport::BaseFolder keptBase;
    FakeSceneHost host;

    void SetUp() override {
        // SetUp runs for each test, but the registry lasts for the whole process, so the table is
        // registered the first time and not again.
        static std::once_flag once;
        std::call_once(once, [] { HoScriptRegistry::registerTable(gRows, -1); });
        // The scene folders used below are given relative to the source tree.
        KResource::setBaseFolder(testsupport::sourceDir().string());
        notes.clear();
    }
    // A scene of the fixture folder under parent (null: a root).
    HoScene& add(const char* name, HoScene* parent = nullptr) {
        HoScene& scene = host.addScene(name);
        scene.folder = gameNames().intern("tests/SceneObjects/fixtures/lifecycle");
        scene.parent = parent;
        return scene;
    }
    // The office tree and the street, and street code run for the office's task "errand" (a
    // street function the office's task called): a delayed closure and one the street's "sign"
    // keeps (keeper).
    void runStreetCodeForAnOfficeErrand() {
        host.lazy = true;
        office = &add("office");
        add("office_zz_desk", office);
        street = &add("street");
        // In a lazy host findElement is what sets a scene up. Both trees must exist before the
        // code below asks for their contexts, finds the task and parses the block.
        keeper = street->findElement("sign");
        // A failed ASSERT leaves this helper but not the test that called it, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(keeper, nullptr);
        ASSERT_NE(office->findElement("zz_desk"), nullptr);
        errand = office->scriptContext()->findOrCreateTask("errand");
        HoScriptContext* context = street->scriptContext();
        HoScriptBlock* body = context->newBlock();
        context->parseText("later {\n note delayed\n}\nkeep {\n note kept\n}\n", body, "street", false);
        body->bindCommands(*context);
        // The current task decides whom the new closures count for. With errand set, both are
        // entered in its pendingClosures although the block runs in the street's context. It is
        // set back to null so that later street code isn't counted for the office.
        context->setCurrentTask(errand);
        body->execute(*context);
        context->setCurrentTask(nullptr);
    }
    HoScene* office = nullptr;
    HoScene* street = nullptr;
    HoScriptTask* errand = nullptr;
    // A closure that notes word when it runs.
    HoScriptClosure* closure(HoScene& scene, const char* word) {
        HoScriptContext* context = scene.scriptContext();
        HoScriptBlock* body = context->newBlock();
        context->parseText((std::string("note ") + word).c_str(), body, "test", false);
        body->bindCommands(*context);
        return new HoScriptClosure(context, nullptr, body);
    }
};

} // namespace

TEST_F(SceneLifecycle, ALazyTreeIsSetUpWholeOnFirstUseAndAgainAfterTeardown) {
    host.lazy = true;
    host.finished = false;
    HoScene& office = add("office");
    HoScene& desk = add("office_zz_desk", &office);
    HoScene& street = add("street");
    // Set to a scene outside the office tree, so the checks below can show that setting up the
    // office doesn't change which scene is active or current.
    host.active = host.current = &street;
    EXPECT_EQ(desk.findElement("drawer"), nullptr) << "nothing is set up while the set initialises";
    EXPECT_FALSE(office.setUp);

    host.finished = true;
    EXPECT_NE(desk.findElement("drawer"), nullptr);
    EXPECT_EQ(notes, (std::vector<std::string>{"office", "office_zz_desk"})) << "each init block once, root first";
    EXPECT_TRUE(office.setUp && desk.setUp && office.settingsApplied);
    EXPECT_FALSE(street.setUp) << "another tree";
    EXPECT_NE(office.findElement("zz_desk"), nullptr);
    // Still two words: finding the child's element through the root is a use of the same tree, and
    // it doesn't run the init blocks again.
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(host.active, &street);
    EXPECT_EQ(host.current, &street);

    office.teardown();
    EXPECT_FALSE(office.setUp || desk.setUp || office.backdropDone);
    // elements() merely reads, so it shows the torn-down state. findGroup on the next line counts
    // as a use: it finds no such group, yet it sets the whole tree up again, and two more init
    // blocks make 2 + 2 = 4 notes.
    EXPECT_EQ(desk.elements().count(), 0);
    EXPECT_EQ(office.findGroup("nothing"), nullptr);
    EXPECT_TRUE(office.setUp && desk.setUp);
    EXPECT_EQ(notes.size(), 4u) << "the next use sets the tree up again";
}

TEST_F(SceneLifecycle, TeardownDropsTheClosuresOtherScenesMadeForItsTasks) {
    ASSERT_NO_FATAL_FAILURE(runStreetCodeForAnOfficeErrand());
    ESceneElement* sign = keeper;
    HoScriptContext* context = street->scriptContext();
    ASSERT_EQ(context->delayedCount(), 1);
    ASSERT_NE(sign->completionClosure, nullptr);
    // Two closures, the delayed one and the kept one, are counted from both ends: in the task's
    // list and as foreign closures of the office's context. The street's own count is 0 because no
    // other scene made closures for its tasks.
    EXPECT_EQ(errand->pendingClosures.count(), 2);
    EXPECT_EQ(office->scriptContext()->foreignClosureCount(), 2);
    EXPECT_EQ(context->foreignClosureCount(), 0);

    office->teardown();
    EXPECT_EQ(context->delayedCount(), 0) << "the delayed one goes unrun";
    // The init blocks have written notes of their own by now. The ten ticks that follow exceed the
    // delay of 5, so a delayed closure left behind would show up as a note.
    notes.clear();
    for (int i = 0; i < 10; ++i)
        context->tick();
    // The kept one is still the element's to delete, but it no longer reaches the office's task
    // (gone with the office's context) and never runs.
    street->runClosure(sign->completionClosure);
    sign->completionClosure = nullptr;
    EXPECT_TRUE(notes.empty());
    keeper = nullptr;
}

TEST_F(SceneLifecycle, AReloadOfTheSceneThatMadeClosuresForAnotherScenesTaskLetsThatTaskSettle) {
    ASSERT_NO_FATAL_FAILURE(runStreetCodeForAnOfficeErrand());
    ESceneElement* sign = keeper;
    ASSERT_EQ(errand->pendingClosures.count(), 2);

    // The street reloads (its context retires) while the office's task waits on both closures:
    // the element's closure goes at once, the delayed one with the retired context.
    street->clearForReload();
    // The element is still readable between clearForReload and dropRetired. After the second call
    // the test no longer touches it.
    EXPECT_EQ(sign->completionClosure, nullptr);
    EXPECT_EQ(errand->pendingClosures.count(), 1);
    street->dropRetired();
    // The count falls in two steps, 2 to 1 to 0, since the delayed closure lives as long as the
    // retired context does.
    EXPECT_EQ(errand->pendingClosures.count(), 0);
    EXPECT_EQ(office->scriptContext()->foreignClosureCount(), 0);
    EXPECT_FALSE(office->scriptContext()->isBusy()) << "the office can save again";
    keeper = nullptr;
}

TEST_F(SceneLifecycle, EventsRaiseTheirSignalsAndSettleElementClosures) {
    HoScene& room = add("room");
    room.applySettings();
    ESceneElement& running = addElement(room, "running");
    ESceneElement& held = addElement(room, "held");
    running.renderable = room.pools().images.allocate();
    struct Row {
        void (HoScene::*event)();
        const char* signal;
    } rows[] = {{&HoScene::onEnter, "enter"},     {&HoScene::onEntered, "entered"}, {&HoScene::onLeaving, "leaving"},
                {&HoScene::onLeave, "leave"},     {&HoScene::onOpen, "open"},       {&HoScene::onOpened, "opened"},
                {&HoScene::onClose, "close"},     {&HoScene::onClosed, "closed"}};
    // Each event is raised once, so exactly one pending signal is expected under its name.
    for (const Row& row : rows) {
        (room.*row.event)();
        EXPECT_EQ(room.scriptContext()->findOrCreateSignal(row.signal)->pending, 1) << row.signal;
    }

    running.currentTime = 7;
    running.currentFrame.setNumber(0.07f);
    running.highlightLevel = 0.5f;
    held.currentTime = -3;
    room.onEnter();
    EXPECT_EQ(running.currentTime, 0);
    EXPECT_EQ(running.currentFrame.number(), 0);
    EXPECT_EQ(running.highlightLevel, 0);
    EXPECT_EQ(held.currentTime, -3) << "negative times stay";

    // Leaving drops the closures unrun (after the delayed ones ran) and the held item.
    room.scriptContext()->addDelayedClosure(closure(room, "delayed"), 100);
    running.completionClosure = closure(room, "completion");
    held.fadeClosure = closure(room, "fade");
    host.input.heldItem = fakeItem(1);
    room.onLeave();
    EXPECT_EQ(notes, std::vector<std::string>{"delayed"});
    EXPECT_EQ(running.completionClosure, nullptr);
    EXPECT_EQ(held.fadeClosure, nullptr);
    EXPECT_EQ(host.input.heldItem, nullptr);
    EXPECT_FALSE(room.closing);

    notes.clear();
    running.afterAnimateClosure = closure(room, "after");
    held.fadeClosure = closure(room, "fade");
    // Unlike onLeave, onClosed runs the closures its elements hold, so both words appear.
    room.onClosed();
    EXPECT_EQ(notes, (std::vector<std::string>{"after", "fade"}));
    EXPECT_EQ(held.fadeClosure, nullptr);

    // Closures still pending when the scene goes are deleted with it, unrun (the sanitizer
    // build sees a leak).
    running.completionClosure = closure(room, "never");
    room.scriptContext()->addDelayedClosure(closure(room, "never"), 100);
    // Destroys the room, so the references to it and its elements are dead from here on. The last
    // check reads nothing but the notes.
    host.scenes.clear();
    EXPECT_EQ(notes.size(), 2u);
}

TEST_F(SceneLifecycle, ResourcesFollowActivationAndComeBackToZero) {
    HoEngine engine(nullptr);
    // Adds up the use counts of all resources the engine knows. The test compares totals before
    // and after, so uses that existed before activation don't disturb it.
    auto inUse = [&engine] {
        int total = 0;
        engine.resources->forEachResource([&total](HoResource* resource) { total += resource->useCount; });
        return total;
    };
    // Two ways to reach the same result: first a scene with its "#lock_on_open" variable set to 1,
    // then one flagged to load on activation. Each round has its own host, so nothing carries
    // over.
    for (bool onActivation : {false, true}) {
        FakeSceneHost local;
        HoScene& hall = local.addScene("hall");
        hall.folder = gameNames().intern("data/scenes/hall");
        hall.setupBackdrop();
        hall.applySettings();
        // Makes sure the scene's data was really read; with an empty scene the comparisons below
        // would say little.
        ASSERT_GT(hall.elements().count(), 5);
        int before = inUse();
        if (onActivation)
            hall.loadsResourcesOnActivation = true;
        else
            hall.findOrCreateVariable("#lock_on_open")->value->setNumber(1);
        hall.activate();
        EXPECT_GT(inUse(), before) << onActivation;
        EXPECT_TRUE(hall.resourcesLoaded);
        hall.deactivate();
        EXPECT_EQ(inUse(), before) << onActivation;
        EXPECT_FALSE(hall.resourcesLoaded);
    }
}

TEST_F(SceneLifecycle, TheEndOfAMoveRunsTheBlocksWrittenForTheElement) {
    HoScene& room = add("room");
    ESceneElement& lever = addElement(room, "lever");
    ESceneElement& other = addElement(room, "other");
    room.findOrCreateVariable("$lever")->value->setElement(&lever);
    room.findOrCreateVariable("$other")->value->setElement(&other);
    HoScriptContext* context = room.scriptContext();
    context->parseText("task pull $lever {\n on_end_move {\n note pulled\n }\n}\n"
                       "task push $other {\n on_end_move {\n note pushed\n }\n}\n",
                       context->topBlock(), "room", false);
    context->bind();
    endMoveRecord = &host.input;
    // A different element is put in the record on purpose. During the event the block must see
    // "lever", and afterwards "other" must be back.
    host.input.endMoveElement = &other;
    lever.fireEndMove();
    EXPECT_EQ(notes, std::vector<std::string>{"pulled"});
    EXPECT_EQ(endMoveSeen, &lever);
    EXPECT_EQ(host.input.endMoveElement, &other) << "the tick's record comes back";
    endMoveRecord = nullptr;
}

TEST(HoSceneInventory, CounterShowsForItemsOfTwoOrMore) {
    // The limit sits at 1.5, where a total rounds to 2: 1.4 hides the counter and 1.5 shows it. A
    // width scale of 0 or a negative scale factor hides it even for a total of 3.
    struct Row {
        float total, widthScale, scaleFactor;
        bool shown;
    } rows[] = {{1, 1, 1, false}, {1.4f, 1, 1, false}, {1.5f, 1, 1, true}, {3, 1, 1, true}, {3, 0, 1, false},
                {3, 1, -1, false}};
    for (const Row& row : rows)
        EXPECT_EQ(HoScene::showsInventoryCounter(row.total, row.widthScale, row.scaleFactor), row.shown) << row.total;
    EXPECT_EQ(HoScene::inventoryCounterText(1.5f, 2.4f), "2/2");
    // Halves round away from zero: -0.5 becomes -1, where adding a half and rounding down would
    // give 0.
    EXPECT_EQ(HoScene::inventoryCounterText(-0.5f, 10), "-1/10");
}

TEST_F(SceneLifecycle, ATeardownAskedWhileCodeOfTheTreeRunsWaitsUntilTheOutermostReturns) {
    host.lazy = true;
    HoScene& office = add("office");
    HoScene& desk = add("office_zz_desk", &office);
    ASSERT_NE(desk.findElement("drawer"), nullptr);
    ESceneElement* drawer = desk.findElement("drawer");
    {
        // The guard is held on the child while the teardown is asked of the root, so code running
        // anywhere in the tree has to hold the request back. Asking twice is the same as asking
        // once.
        HoSceneCode outer(&desk);
        {
            HoSceneCode nested(&desk); // an event raised from the scene's own loop
            office.teardown();
            office.teardown();
        }
        // The flags are checked before findElement is called, because that call would itself set a
        // torn-down tree up again and hide the loss.
        EXPECT_TRUE(office.setUp && desk.setUp) << "the child's code still runs";
        EXPECT_EQ(desk.findElement("drawer"), drawer);
    }
    EXPECT_FALSE(office.setUp || desk.setUp) << "gone once the outermost returned";
    EXPECT_EQ(desk.elements().count(), 0);
    EXPECT_NE(desk.findElement("drawer"), nullptr) << "the next use sets the tree up again";
    office.teardown(); // from outside: at once
    EXPECT_FALSE(office.setUp);
}
