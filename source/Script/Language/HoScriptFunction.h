#pragma once

#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Values/EValue.h"

class HoScriptCommand;
class HoScriptContext;
class HoScriptScene;
class HoScriptTask;

// A native function the content set installs under a script name: it receives the callback
// argument (or, when that is null, the owning context) and the calling statement.
using HoScriptNativeCallback = void (*)(void* argument, HoScriptCommand* command);

// A named script function, pooled by its context and alive as long as it. Made on first
// mention; a "fun" declaration gives it a body when the bind pass reaches it.
class HoScriptFunction {
public:
    virtual ~HoScriptFunction() = default;

    // Sets up a function just taken from the pool.
    void init(HoScriptContext* context, const char* internedName);

    // The cell of "name", "scene" or "is_defined"; null for other names.
    virtual EValue* getMember(const char* internedName);
    // The lifetime of the memory the function lives in (what a value or handle naming it is
    // stamped with): its context's; a function another owner makes in its own memory (a
    // mini-game's board) answers with that owner's, which may end before the context's.
    virtual uint32_t memoryLifetime() const;

    // Runs the function once under its task: the body (its locals reset when asked), else the
    // native callback with statement; nothing without either. Past the call depth limit it
    // reports "Call depth limit reached: <name>" and does nothing.
    void call(bool clearLocals, HoScriptCommand* statement);
    // A script function with value (kind 0 when null) in its first formal, which gets its old
    // value back afterwards; native callbacks are not called this way.
    void callWith(const EValue* value);
    // The same with count values in the first count formals (those declared). When after is
    // given, after[i] receives what formal i holds when the body ends (none when undeclared).
    void callWith(const EValue* values, int count, EValue* after = nullptr);
    // The formals the "fun" statement declares (0 without one).
    int formalCount() const;
    // The "call" protocol: the arguments at positions 1 to 8 of statement (resolved by the
    // caller's context) go by value into the declared formals; every local starts empty and
    // the formals get their old values back afterwards.
    void callWithArguments(HoScriptContext& caller, HoScriptCommand& statement);

    HoScriptScene* scene = nullptr;
    HoScriptContext* owner = nullptr;
    const char* name = nullptr; // interned; null for an unnamed function
    EValue nameValue;           // "name" (kind 2)
    EValue selfValue;           // kind 9, this function
    HoScriptTask* task = nullptr;              // null unless a task function
    HoScriptCommand* funStatement = nullptr;   // null until declared; its body is position 9
    EValue isDefined;                          // kind 0 until declared, then the number 1
    HoScriptNativeCallback nativeCallback = nullptr;
    void* callbackArgument = nullptr;          // null: the callback receives the owner context
    EPropertiesArray properties;
};
