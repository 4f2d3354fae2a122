/*
 * Runs short scripts through a fake host tick by tick and checks what ran, in which order and with
 * which errors. TickRoom parses the text into a scene and prepares it; a test then raises signals,
 * sets clicks or calls script functions, lets ticks pass and takes the recorded lines. Lines and
 * clicks are globals, so taking empties the list and a test has to switch its clicks off again.
 * One tick is a hundredth of a second of script time, so delays can be counted in ticks. The last
 * test needs no ticks: it follows function references between two scenes.
 */
#include "ScriptHostFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Platform/System/KLog.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <gtest/gtest.h>

#include <string>

using namespace scripttest;
using Lines = std::vector<std::string>;

namespace {

// A gameplay scene "room1" whose script is the given text, bound and initialised.
struct TickRoom {
    FakeHost host;
    HoScriptContext* context = host.addScene("room1", "data/scenes/room1", kSceneGameplay);
    FakeScene* scene = host.scene("room1");

    // The recorded lines and the click count outlive a test, so leftovers are cleared before the
    // script can run. Without prepare the text is only parsed, which lets a test fill variables
    // before bind reads them.
    explicit TickRoom(const std::string& text, bool prepare = true) {
        recorded.clear();
        clicks = 0;
        context->parseText(text.c_str(), context->topBlock(), "room1", false);
        if (prepare) {
            context->bind();
            context->runInit();
        }
    }
    HoScriptTask* task(const char* name) { return context->findOrCreateTask(name); }
    HoScriptSignal* signal(const char* name) { return context->findOrCreateSignal(name); }
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            host.tick();
    }
    // Swapping leaves the list empty, so the next check sees nothing but what ran after this one.
    Lines taken() {
        Lines out;
        out.swap(recorded);
        return out;
    }
};

} // namespace

// The same click ends differently for the two: the task's handler finishes without "complete",
// which is reported and completes the task all the same, while the action stays enabled for
// further clicks.
TEST(HoScriptTick, tasksAndActionsMoveThroughTheirStates) {
    TickRoom room("init {\n record init\n enable @t\n enable @a\n}\n"
              "task t {\n on_click { record t_clicked }\n}\n"
              "action a {\n on_click { record a_clicked }\n}\n");
    EXPECT_EQ(room.taken(), (Lines{"init"}));
    room.ticks(3);
    EXPECT_TRUE(room.taken().empty()); // init runs once

    HoScriptTask* task = room.task("t");
    HoScriptTask* action = room.task("a");
    EXPECT_EQ(task->state, kTaskEnabled);
    EXPECT_TRUE(task->isTask);
    EXPECT_FALSE(action->isTask);

    clicks = 1;
    room.ticks(1);
    clicks = 0;
    EXPECT_EQ(room.taken(), (Lines{"t_clicked", "a_clicked"}));
    EXPECT_EQ(action->state, kTaskEnabled);
    EXPECT_EQ(room.host.takeErrors(), (Lines{"Error: State of task t in script room1 is invalid!"}));
    EXPECT_EQ(EValue::readNumber(&task->isCompleted), 1);
    // Completed with nothing pending: the run pass settles it right after its block.
    EXPECT_EQ(task->state, kTaskSettled);
    EXPECT_TRUE(room.host.state.taskChangeFlag);
    EXPECT_EQ(room.host.state.completedTasks, 0);

    room.ticks(2);
    EXPECT_TRUE(room.host.takeErrors().empty());
    EXPECT_TRUE(room.taken().empty());
}

TEST(HoScriptTick, closuresRunLaterWithTheLocalsTheyCaptured) {
    TickRoom room("fun f %x {\n"
              " set %x first\n"
              " after 0 { record zero %x }\n"
              " set %x second\n"
              "}\n"
              "fun pair {\n after 0.02 { record a }\n after 0.02 { record b }\n}\n"
              "fun g %p %q %r {\n record %p %q %r\n}\n");
    HoScriptFunction* f = room.context->findOrCreateFunction("f");
    // The closure is made while %x holds "first" and keeps that value, although the function sets
    // %x to "second" before it returns. A delay of 0 still means the next tick, so the call itself
    // records nothing.
    f->call(true, nullptr);
    EXPECT_TRUE(room.taken().empty());
    room.ticks(1);
    EXPECT_EQ(room.taken(), (Lines{"zero first"}));
    room.context->findOrCreateFunction("pair")->call(true, nullptr);
    room.ticks(1);
    EXPECT_TRUE(room.taken().empty());
    room.ticks(1);
    EXPECT_EQ(room.taken(), (Lines{"a", "b"}));

    // Missing formals are empty; the formals that received arguments get back what they held
    // when the call began (every local starts empty).
    HoScriptCommand* call = room.context->newCommand(HoScriptRegistry::findText("call"));
    room.context->compileParameter('f', "g", &call->parameters[0]);
    call->parameters[1].setNumber(1);
    call->parameters[3].setText(gameNames().intern("three"));
    HoScriptFunction* g = call->parameters[0].asFunction();
    // Resolving for writing gives the cell of %p itself. The 99 is put there before the call; the
    // argument 1 is what g prints, and afterwards the cell is empty instead of holding 99 again.
    EValue* p = room.context->resolveValue(g->funStatement->parameter(1), kResolveWrite);
    ASSERT_NE(p, nullptr);
    p->setNumber(99);
    g->callWithArguments(*room.context, *call);
    EXPECT_EQ(room.taken(), (Lines{"1 ? three"}));
    EXPECT_TRUE(p->isNone());
}

TEST(HoScriptTick, aBlockingClosurePausesEventBlocksButNotSignalBlocks) {
    TickRoom room("init {\n enable @t\n enable @b\n}\n"
              "task t {\n on_click { complete\n after 0.05 { record done } }\n}\n"
              "action b {\n on_click { record b_clicked }\n}\n"
              "on ping { record ping }\n");
    HoScriptTask* task = room.task("t");
    clicks = 1;
    room.ticks(1);
    clicks = 0;
    // The pause begins after the tick that made the closure: b's click in that same tick still
    // runs, though b stands after t.
    EXPECT_EQ(room.taken(), (Lines{"b_clicked"}));
    // While a closure of its block is waiting, "complete" takes the task to completed and no
    // further; it settles once the closure has run.
    EXPECT_EQ(task->state, kTaskCompleted);
    EXPECT_TRUE(room.context->isBusy());

    clicks = 1;
    room.signal("ping")->pending = 1;
    room.ticks(1);
    EXPECT_TRUE(room.host.state.scriptBusy);
    EXPECT_EQ(room.taken(), (Lines{"ping"}));
    clicks = 0;

    // The declaration pass never settles.
    room.host.state.declarationMode = true;
    room.context->topBlock()->run(*room.context);
    room.host.state.declarationMode = false;
    // The 0.05 s are five ticks after the click: the one with the ping, these three, and the next,
    // which runs the closure and settles the task at once.
    room.ticks(3);
    EXPECT_EQ(task->state, kTaskCompleted);
    room.ticks(1);
    EXPECT_EQ(room.taken(), (Lines{"done"}));
    EXPECT_EQ(task->state, kTaskSettled);
    EXPECT_FALSE(room.context->isBusy());
}

TEST(HoScriptTick, signalsFireOnTheirTick) {
    TickRoom room("on go { signal s 0.3 }\n"
              "on now { signal n }\n"
              "on s { record s }\n"
              "on n { record n }\n"
              "on late { after 0 { signal n } }\n");
    // This tick runs "on go" and raises s with a delay of 0.3 s, which is 30 ticks: steps 1 to 29
    // must stay empty and step 30 records s.
    room.signal("go")->pending = 1;
    room.ticks(1);
    for (int step = 1; step <= 30; ++step) {
        room.ticks(1);
        EXPECT_EQ(room.taken().empty(), step < 30) << step;
    }
    // Without a delay the signal still waits for the next tick, even though "on n" comes later in
    // the text than the block that raises it.
    room.signal("now")->pending = 1;
    room.ticks(1);
    EXPECT_TRUE(room.taken().empty());
    room.ticks(1);
    EXPECT_EQ(room.taken(), (Lines{"n"}));

    // Raised by a delayed closure: fires in the same tick, as the closure step comes first.
    room.signal("late")->pending = 1;
    room.ticks(1);
    EXPECT_TRUE(room.taken().empty());
    room.ticks(1);
    EXPECT_EQ(room.taken(), (Lines{"n"}));
}

TEST(HoScriptTick, aTaskOverAnArrayOfElementsGetsOneSubTaskEach) {
    TickRoom room("task t $list {\n fun knock {\n }\n on_click { record #$ }\n}\n"
              "init { enable @t }\n", false);
    // The list is filled before bind, because bind makes the sub-tasks from the elements it holds
    // by then. Writing at index count() appends, so the sub-tasks follow the order a, b, c.
    EValue* list = room.context->findOrCreateVariable("$list")->value;
    list->setArray(room.context->newArray());
    for (const char* name : {"a", "b", "c"}) {
        FakeElement* element = room.scene->addElement(name);
        setArrayItem(*list->asArray(), list->asArray()->count(), &element->self, ELifetimes::kForever);
    }
    room.context->bind();
    room.context->runInit();
    HoScriptTask* task = room.task("t");
    ASSERT_EQ(task->subTasks.count(), 3);
    EXPECT_STREQ(task->subTasks[0]->nameValue.text(), "t_a");
    EXPECT_STREQ(task->subTasks[2]->nameValue.text(), "t_c");
    EXPECT_TRUE(room.host.takeErrors().empty()) << "a function of the block, declared once per element, is no duplicate";
    for (HoScriptTask* sub : task->subTasks)
        sub->setState(kTaskEnabled);
    clicks = 1;
    room.ticks(1);
    EXPECT_EQ(room.taken().size(), 3u);
}

TEST(HoScriptTick, bindErrorsAreReportedOnceAndTheWalkGoesOn) {
    TickRoom room("fun f a {\n}\n"
              "fun .x {\n}\n"
              "fun ~5 {\n}\n"
              "task t {\n fun owner.y {\n }\n}\n"
              "task t {\n}\n"
              "fun g {\n}\n"
              "fun g {\n record second g\n}\n"
              "on_click {\n}\n"
              "record x\n");
    // The messages follow the text: a formal without %, a dot name outside a task, a name that
    // cannot be one, a function in a task whose name does not start with a dot, a second t, a
    // second g, an event block outside a task, and a root command.
    EXPECT_EQ(room.host.takeErrors(), (Lines{"Error: Formal function parameters must start with % - a",
                                             "Error: Invalid task of task-function",
                                             "Error: Invalid function declaration",
                                             "Error: Task-function inside task should be named .function-name",
                                             "Error: Duplicate task declaration: room1:t",
                                             "Error: Duplicate function declaration: room1:g",
                                             "Error: on_click outside of task/action block",
                                             "Error: record cannot be used as root command"}));
    // The complaint about "record x" does not remove the statement: it has run by the time of this
    // check.
    room.ticks(1);
    EXPECT_EQ(room.taken(), (Lines{"x"}));
    // The later function of a name is the one that runs.
    room.context->findOrCreateFunction("g")->call(true, nullptr);
    EXPECT_EQ(room.taken(), (Lines{"second g"}));
}

TEST(HoScriptTick, nestedPassesRetiredContextsAndRecursionStaySafe) {
    TickRoom room("fun outer {\n"
              " after 0 { record one\n execute_immediately { after 5 { record inner } } }\n"
              " after 0 { record two }\n"
              "}\n"
              "fun self {\n call self\n}\n"
              "fun hold {\n after_fx 0 { record held }\n}\n");
    // Two closures are due in the same tick. The first opens a nested pass that runs "inner" at
    // once in spite of its 5 s; "two" must wait for that pass to end and then run exactly once.
    room.context->findOrCreateFunction("outer")->call(true, nullptr);
    room.ticks(1);
    EXPECT_EQ(room.taken(), (Lines{"one", "inner", "two"}));
    room.ticks(2);
    EXPECT_TRUE(room.taken().empty());

    room.context->findOrCreateFunction("self")->call(true, nullptr);
    EXPECT_EQ(room.host.takeErrors(), (Lines{"Error: Call depth limit reached: self"}));

    // A closure held outside the context's lists does not run once its context is retired.
    HoScriptCommand* statement = room.context->findOrCreateFunction("hold")->funStatement;
    HoScriptBlock* body = statement->parameters[9].asBlock();
    // Made directly instead of by running the statement, so no list of the context holds it and
    // the test has to delete it. The context is retired between making and running, which run()
    // must notice.
    HoScriptClosure* held = body->commands[0]->makeClosure(*room.context, 1, true);
    ASSERT_NE(held, nullptr);
    room.context->retire();
    held->run();
    delete held;
    EXPECT_TRUE(room.taken().empty());
}

TEST(HoScriptTick, flushRunsInGameTimeUpToTheHorizon) {
    TickRoom room("fun f {\n after 200000 { record c }\n after 0.2 {\n record b\n after 5 { record d }\n }\n"
              " after 0.1 { record a }\n after 6 { record e }\n}\n"
              "fun again {\n after 1 {\n record again\n call again\n }\n}\n");
    room.context->findOrCreateFunction("f")->call(true, nullptr);
    // Closures run in order of due time, not of making: a at 0.1 s, b at 0.2, d at 0.2 + 5 = 5.2,
    // e at 6. d does not exist until b has run, so the flush must take in closures made on its
    // way.
    room.context->flushDelayedClosures();
    // d comes 5.2 s after the flush began, e 6 s after; c is due long after the horizon.
    EXPECT_EQ(room.taken(), (Lines{"a", "b", "d", "e"})) << "a block's chain runs with it, in its time";
    ASSERT_EQ(room.context->delayedCount(), 1);
    EXPECT_FALSE(room.context->delayedClosures()[0]->ahead) << "a block the flush never ran keeps its time";
    room.ticks(1);
    // A scene that stops ticking drops what is due beyond the horizon, and says so.
    KLog::clear();
    // Unlike the flush, this leaves nothing waiting: c is dropped and counted in the log, and must
    // not be reported as left for later as well.
    room.context->settleDelayedClosures();
    EXPECT_EQ(room.context->delayedCount(), 0);
    EXPECT_NE(KLog::contents().find("Pending blocks: 1 block(s) dropped"), std::string::npos) << KLog::contents();
    EXPECT_EQ(KLog::contents().find("left for later"), std::string::npos) << KLog::contents();

    // A clock runs up to the horizon; its next round stays, due a second after the last one
    // run, ahead of its time. A later flush runs what falls due within its own horizon, so the
    // clock is never more than the horizon ahead of the game's time; in play it comes in its time.
    KLog::clear();
    room.context->findOrCreateFunction("again")->call(true, nullptr);
    // Delays and the horizon are counted in ticks. A round of one second is 100, so rounds run at
    // 100, 200 and so on up to the horizon, kHorizon / 100 of them, and the next is due at
    // kHorizon + 100.
    room.context->flushDelayedClosures();
    EXPECT_EQ(room.taken(), Lines(HoScriptFinish::kHorizon / 100, "again"));
    EXPECT_TRUE(room.host.takeErrors().empty());
    const std::string told = "Pending blocks: 1 chain(s) left for later";
    EXPECT_NE(KLog::contents().find(told), std::string::npos) << KLog::contents();
    EXPECT_EQ(KLog::contents().find(told), KLog::contents().rfind(told)) << KLog::contents();
    ASSERT_EQ(room.context->delayedCount(), 1);
    EXPECT_EQ(room.context->delayedClosures()[0]->delay, HoScriptFinish::kHorizon + 100);
    EXPECT_TRUE(room.context->delayedClosures()[0]->ahead);
    EXPECT_TRUE(room.context->isBusy()) << "a blocking round a finish left holds the game until it runs";
    KLog::clear();
    room.context->flushDelayedClosures();
    EXPECT_TRUE(room.taken().empty()) << "a flush at once after moves the clock no further";
    EXPECT_EQ(KLog::contents().find("Pending blocks"), std::string::npos) << "nor tells it again";
    // The 200 ticks bring the waiting round from kHorizon + 100 down to kHorizon - 100. The flush
    // reaches that one and the one at kHorizon, and their follower is again due at kHorizon + 100.
    room.ticks(200);
    room.context->flushDelayedClosures();
    EXPECT_EQ(room.taken(), Lines(2, "again")) << "one 2 s later moves it by those 2 s";
    ASSERT_EQ(room.context->delayedCount(), 1);
    EXPECT_EQ(room.context->delayedClosures()[0]->delay, HoScriptFinish::kHorizon + 100);
    room.ticks(HoScriptFinish::kHorizon + 99);
    EXPECT_TRUE(room.taken().empty());
    room.ticks(1);
    EXPECT_EQ(room.taken(), Lines{"again"}) << "in play it comes in its time";
    EXPECT_FALSE(room.context->delayedClosures()[0]->ahead) << "what it makes is normal again";
}

TEST(HoScriptTick, functionReferencesIntoATornDownSceneRelinkByName) {
    FakeHost host;
    HoScriptContext* office = host.addScene("office", "data/scenes/office");
    HoScriptContext* hall = host.addScene("hall", "data/scenes/hall");
    hall->parseText("fun g {\n call office::&open\n after 0 { call office::&open }\n}\n", hall->topBlock(), "hall", false);
    hall->bind();
    HoScriptFunction* open = office->findOrCreateFunction("open");
    HoScriptCommand* call = hall->findOrCreateFunction("g")->funStatement->parameters[9].asBlock()->commands[0];
    ASSERT_EQ(call->parameters[0].kind(), vtSceneObject);
    // A direct link, as the compiler makes for "&open" in the office itself.
    call->parameters[0].setFunction(open);
    // The second statement is the "after", with its block in parameter 1. The call inside it shows
    // that detaching has to go down into nested blocks, not just over the function's own
    // statements.
    HoScriptCommand* later = hall->findOrCreateFunction("g")->funStatement->parameters[9].asBlock()->commands[1];
    HoScriptCommand* inner = later->parameters[1].asBlock()->commands[0];
    inner->parameters[0].setFunction(open);

    // The pointers lead into the context about to be replaced, so each gives way to a number and
    // the hall's scene keeps a link for it. Both name the same function, yet the numbers differ,
    // which keeps the two places apart.
    office->detachFunctionReferences(hall->topBlock(), host.scene("hall"));
    EXPECT_EQ(call->parameters[0].kind(), vtNumber);
    EXPECT_EQ(inner->parameters[0].kind(), vtNumber);
    EXPECT_NE(call->parameters[0].number(), inner->parameters[0].number());
    ASSERT_EQ(host.scene("hall")->links.count(), 2);

    // The office comes back with a new context: the links find its function again by name.
    host.rebuildContext("office");
    HoScriptContext* reborn = host.context("office");
    // Relinking puts the new context's function into the parameters and uses the links up, so none
    // may remain in the scene's list.
    reborn->relinkFunctionReferences(host.scene("hall"));
    EXPECT_EQ(call->parameters[0].asFunction(), reborn->findOrCreateFunction("open"));
    EXPECT_EQ(inner->parameters[0].asFunction(), reborn->findOrCreateFunction("open"));
    EXPECT_EQ(host.scene("hall")->links.count(), 0);
}
