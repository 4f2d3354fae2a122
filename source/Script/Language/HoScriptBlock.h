#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/ENamedArray.h"

class HoScriptCommand;
class HoScriptContext;
class HoScriptTask;
class HoScriptVariable;

using HoScriptLocals = ENamedArray<HoScriptVariable*>;

// A { } block of compiled statements, in source order. Only blocks written where a signature
// has "B" own a local table; the others see the locals of the nearest enclosing "B" block.
// Pooled by the context: statements and the table belong to the same context's pools.
//
// The passes walk blocks; each statement becomes the context's current command while it is
// bound or runs. Errors are reported and the walk goes on.
class HoScriptBlock {
public:
    // Bind: compiles every raw token of every statement (blocks recursively).
    void bindCommands(HoScriptContext& context);
    // Attaches "fun" declarations to functions and task/action statements to tasks; task is
    // the task whose block is walked (null at top level).
    void bindDeclarations(HoScriptContext& context, HoScriptTask* task);
    // Runs the init blocks, under each task (or sub-task) whose block holds them.
    void runInit(HoScriptContext& context);
    // The per-tick pass (also the declaration and hint passes): tasks run their blocks for the
    // task or each sub-task; statements run as the pass's mode allows. Allocates nothing.
    void run(HoScriptContext& context);
    // The same walk inside a pass under way, running only the "on" statements (a signal raised
    // by that pass fired at once: HoScriptContext::runRaisedSignals). It leaves the locals and
    // the tasks' states to that pass.
    void runSignalBlocks(HoScriptContext& context);
    // Runs every statement with a handler, in order: bodies of commands, closures, functions.
    void execute(HoScriptContext& context);
    // Every local variable becomes kind 0.
    void clearLocals();
    // Takes a reference on every sound parameter (recursively) unless sounds load at run time.
    void preloadSounds(HoScriptContext& context);
    // Whether a statement of this very block is that command.
    bool holds(const char* internedName) const;
    // The first event block of this block that runs only when the pointer reaches the task's
    // element (every event but "on_hint"); null when none.
    const HoScriptCommand* firstElementEvent() const;

    EArray<HoScriptCommand*, 0> commands;
    HoScriptLocals* locals = nullptr; // null when the block has no table of its own

private:
    void walk(HoScriptContext& context, bool signalBlocksOnly);
};
