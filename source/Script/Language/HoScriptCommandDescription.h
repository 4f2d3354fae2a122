#pragma once

#include <cstdint>

class HoScriptContext;
class HoScriptCommand;

// How the passes treat a statement.
enum HoScriptCommandKind : int32_t {
    kCommandPlain = 0,   // runs when a pass or a body reaches it
    kCommandInclude = 1, // performed by the parser, never stored
    kCommandInit = 2,    // "init": run once by the init pass
    kCommandFun = 3,     // "fun": function declaration
    kCommandTask = 4,    // "task", "action"
    kCommandOn = 5,      // "on": runs its block when its signal fired
    kCommandEvent = 6,   // "on_click", "on_use"...: reacts for an enabled task
};

// A command handler: resolves its parameters through the context; its result is unused.
using HoScriptHandler = void (*)(HoScriptContext& context, HoScriptCommand& command);

// One row of a command table. A table is a static array ending with a row whose name is "".
// Registration (HoScriptRegistry) replaces each name by its interned pointer and fills the
// signature length; afterwards the rows are read-only.
struct HoScriptCommandDescription {
    int32_t kind = kCommandPlain;
    const char* name = "";
    // One letter per parameter position: a e c f g i m s t v x X b B * (see the compiler).
    const char* signature = "";
    HoScriptHandler handler = nullptr;
    // Where the command reference (tools/commandref) lists the row, and one sentence of what
    // the command does.
    const char* topic = "";
    const char* summary = "";
    // Words the command cannot do without: fewer is reported (0: any number will do).
    int32_t required = 0;
    int32_t signatureLength = 0;
};
