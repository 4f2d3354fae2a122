/*
 * Runs a captured block later under the task, block and local values it was made with. run()
 * installs them in the owner's shared state, executes the body and puts the previous ones back, so
 * runs can nest. The task's pending list and the task context's tracking both point at the
 * closure, so forget(), disarm() and the destructor take it off them.
 */
#include "Script/Runtime/HoScriptClosure.h"

#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoScriptCallDepth.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <utility>

HoScriptClosure::HoScriptClosure(HoScriptContext* context, HoScriptCommand* made, HoScriptBlock* block)
    : owner(context), statement(made), body(block), chain(HoScriptFinish::currentChain()),
      ahead(HoScriptFinish::makesAhead()), blockingChain(HoBlockingChain::current()), liveness_(context->liveness()) {}

HoScriptClosure::~HoScriptClosure() {
    if (taskContext)
        taskContext->untrackForeignClosure(this);
}

void HoScriptClosure::run() {
    if (!alive() || !body)
        return;
    HoScriptCallDepth depth;
    if (!depth.allowed()) {
        owner->reportError(std::string("Call depth limit reached: ") + (statement ? statement->name() : "closure"));
        return;
    }
    const HoBlockingChain::Running running(*this);
    HoScriptState& state = owner->state();
    const HoScriptState::OwnCode own(state, owner->scene());
    HoScriptTask* savedTask = state.currentTask;
    HoScriptBlock* savedBlock = state.currentBlock;
    owner->setCurrentTask(task);
    state.currentBlock = capturedBlock;
    // The first swap puts the captured values into the locals, the second restores them. With a
    // local of 5 and a captured 2, the body sees 2 and the local is 5 again afterwards.
    swapArguments();
    body->execute(*owner);
    swapArguments();
    state.currentBlock = savedBlock;
    owner->setCurrentTask(savedTask);
    forget();
}

void HoScriptClosure::forget() {
    if (task)
        task->pendingClosures.remove(this);
}

void HoScriptClosure::disarm() {
    // Must come before task is cleared, since it finds the pending list through task.
    forget();
    // Without liveness alive() is false, so a later run() returns at once.
    liveness_.reset();
    if (taskContext)
        taskContext->untrackForeignClosure(this);
    taskContext = nullptr;
    task = nullptr;
}

void HoScriptClosure::swapArguments() {
    HoScriptLocals* locals = capturedBlock ? capturedBlock->locals : nullptr;
    if (!locals)
        return;
    // The counts can differ, so only positions present in both are exchanged.
    int count = std::min(captured.count(), locals->count());
    for (int i = 0; i < count; ++i) {
        HoScriptVariable* variable = (*locals)[i];
        if (variable && variable->value)
            std::swap(captured[i], *variable->value);
    }
}
