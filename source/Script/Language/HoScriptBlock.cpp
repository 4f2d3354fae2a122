/*
 * Walks nested blocks of compiled statements for the binding, init, tick, signal and sound passes,
 * and runs command bodies straight through. In the init and tick walks a task statement has its
 * block walked once for each part of the task, with that part as the context's current task. The
 * current command, task and block are shared through the context and its state, which the handlers
 * are given.
 */
#include "Script/Language/HoScriptBlock.h"

#include "Core/Base/Names/HoNames.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Runtime/HoScriptContext.h"

#include <string>

namespace {

// Runs each statement of a pass as the context's current command.
void runStatement(HoScriptContext& context, HoScriptCommand* command) {
    context.currentCommand = command;
    // Callers have already checked that the handler is not null.
    command->description->handler(context, *command);
}

// A task/action statement whose first parameter holds a task and third a block.
bool taskStatement(const HoScriptCommand* command, HoScriptTask*& task, HoScriptBlock*& block) {
    // Tested first, because parameters 0 and 2 are read as task and block only for a task command.
    if (command->description->kind != kCommandTask)
        return false;
    task = command->parameters[0].asTask();
    block = command->parameters[2].asBlock();
    return task && block;
}

} // namespace

void HoScriptBlock::bindCommands(HoScriptContext& context) {
    for (HoScriptCommand* command : commands) {
        context.currentCommand = command;
        command->bind(context);
    }
    context.currentCommand = nullptr;
}

// Compares pointers, not characters: the same text from another buffer is not found.
bool HoScriptBlock::holds(const char* internedName) const {
    for (const HoScriptCommand* command : commands)
        if (command->description->name == internedName)
            return true;
    return false;
}

void HoScriptBlock::runInit(HoScriptContext& context) {
    for (HoScriptCommand* command : commands) {
        if (command->description->kind == kCommandInit) {
            context.currentCommand = command;
            command->runBlockParameter(context, 0, true);
            continue;
        }
        HoScriptTask* task;
        HoScriptBlock* block;
        if (!taskStatement(command, task, block))
            continue;
        task->forEachPart([&](HoScriptTask* part) {
            context.setCurrentTask(part);
            block->runInit(context);
        });
        context.setCurrentTask(nullptr);
        // A task written over an element that does not exist stays disabled, unless it only
        // gives hints.
        if (!task->element && !command->parameters[1].isNone() && !block->holds(gameNames().findName("on_hint")))
            task->setState(kTaskDisabled);
    }
    context.currentCommand = nullptr;
}

void HoScriptBlock::run(HoScriptContext& context) {
    walk(context, false);
}

void HoScriptBlock::runSignalBlocks(HoScriptContext& context) {
    walk(context, true);
}

void HoScriptBlock::walk(HoScriptContext& context, bool signalBlocksOnly) {
    HoScriptState& state = context.state();
    // Kept to be restored at the end, since this walk may be nested in that of an enclosing block.
    HoScriptBlock* savedBlock = state.currentBlock;
    state.currentBlock = this;
    // The pass this one runs inside may be using the locals.
    if (!signalBlocksOnly)
        clearLocals();
    for (HoScriptCommand* command : commands) {
        // A statement retired its own context (a clean reload of its scene): the rest of the
        // block belongs to the code that went.
        if (context.retired())
            break;
        HoScriptTask* task;
        HoScriptBlock* block;
        if (taskStatement(command, task, block)) {
            task->forEachPart([&](HoScriptTask* part) {
                context.setCurrentTask(part);
                if (state.hintMode && state.showHintCell)
                    state.showHintCell->setNumber(1);
                block->walk(context, signalBlocksOnly);
                // Tests the task, not the part, and only after the block was walked, so a task
                // completed by that walk can settle in the same pass.
                if (!signalBlocksOnly && !state.declarationMode && !state.hintMode && task->state == kTaskCompleted &&
                    task->pendingClosures.isEmpty()) {
                    task->setState(kTaskSettled);
                    state.taskChangeFlag = true;
                }
            });
            context.setCurrentTask(nullptr);
            continue;
        }
        const HoScriptCommandDescription* description = command->description;
        if (!description->handler || (signalBlocksOnly && description->kind != kCommandOn))
            continue;
        bool runs;
        // Outside hint mode a busy script still runs its "on" statements, while events and plain
        // commands wait. In hint mode only events run, busy or not, and only under an enabled
        // task.
        switch (description->kind) {
        case kCommandOn:
            runs = !state.hintMode;
            break;
        case kCommandEvent:
            runs = (!state.scriptBusy || state.hintMode) && state.currentTask &&
                   state.currentTask->state == kTaskEnabled;
            break;
        default:
            runs = !state.scriptBusy && !state.hintMode;
            break;
        }
        if (runs)
            runStatement(context, command);
    }
    // A retired context leaves the loop by break, so it gets here too and the outer walk has its
    // own block back.
    context.currentCommand = nullptr;
    state.currentBlock = savedBlock;
}

// Ignores the busy and hint modes and leaves the current block alone, unlike walk. Retirement is
// tested before each statement, since the one before may have caused it.
void HoScriptBlock::execute(HoScriptContext& context) {
    for (HoScriptCommand* command : commands)
        if (command->description->handler && !context.retired())
            runStatement(context, command);
}

// Resets the cells in place. A block without its own table leaves the enclosing block's locals
// untouched.
void HoScriptBlock::clearLocals() {
    if (!locals)
        return;
    for (HoScriptVariable* variable : *locals)
        if (variable && variable->value)
            variable->value->setNone();
}

void HoScriptBlock::preloadSounds(HoScriptContext& context) {
    // When this is set no sound is loaded, but nested blocks are still walked.
    const bool runtime = context.runtimeLoading();
    for (HoScriptCommand* command : commands) {
        for (int i = 0; i < command->parameterCount(); ++i) {
            const HoScriptParameter& parameter = command->parameters[i];
            if (HoSound* sound = parameter.asSound(); sound && !runtime)
                context.loadSound(sound);
            else if (HoScriptBlock* block = parameter.asBlock())
                block->preloadSounds(context);
        }
    }
}
