/*
 * Runs a script function, either its script body or its native callback, and carries argument
 * values into its formals. A formal is a cell resolved through the owner context, not a slot in a
 * call frame, so a call overwrites the cell, runs the body through call() and then writes the old
 * value back. init() comes before any call, because running needs the owner it sets.
 */
#include "Script/Language/HoScriptFunction.h"

#include "Core/Base/Names/EWellKnownNames.h"
#include "Script/HoSceneCode.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Runtime/HoScriptCallDepth.h"
#include "Script/Runtime/HoScriptContext.h"

#include <string>

void HoScriptFunction::init(HoScriptContext* context, const char* internedName) {
    owner = context;
    scene = context->scene();
    name = internedName;
    if (internedName)
        nameValue.setText(internedName);
    selfValue.setFunction(this);
}

EValue* HoScriptFunction::getMember(const char* internedName) {
    // Names are compared by address, so a text that was not interned matches none of them, however
    // it is spelled.
    if (internedName == EName::name)
        return &nameValue;
    if (internedName == EName::scene)
        return &owner->sceneValue;
    if (internedName == EName::is_defined)
        return &isDefined;
    return nullptr;
}

uint32_t HoScriptFunction::memoryLifetime() const {
    return owner ? owner->lifetime() : ELifetimes::kForever;
}

namespace {

constexpr int kBodyPosition = 9;
constexpr int kFormalCount = 8;

} // namespace

void HoScriptFunction::call(bool clearLocals, HoScriptCommand* statement) {
    HoScriptCallDepth depth;
    if (!depth.allowed()) {
        owner->reportError(std::string("Call depth limit reached: ") + (name ? name : ""));
        return;
    }
    // A function without a task of its own runs under whichever task is current.
    HoScriptTask* saved = owner->state().currentTask;
    if (task)
        owner->setCurrentTask(task);
    if (funStatement)
        funStatement->runBlockParameter(*owner, kBodyPosition, clearLocals);
    else if (nativeCallback) {
        // A native runs its scene's own code: a clear its events ask waits until it returns.
        HoSceneCode running(scene);
        nativeCallback(callbackArgument ? callbackArgument : static_cast<void*>(owner), statement);
    }
    owner->setCurrentTask(saved);
}

void HoScriptFunction::callWith(const EValue* value) {
    EValue argument;
    argument.assign(value);
    callWith(&argument, 1);
}

void HoScriptFunction::callWith(const EValue* values, int count, EValue* after) {
    if (!funStatement)
        return;
    // Values past the eighth are dropped, and after gets no entry for them: with count 10, only
    // after[0] to after[7] are written.
    count = count < kFormalCount ? count : kFormalCount;
    EValue* formals[kFormalCount] = {};
    EValue saved[kFormalCount];
    for (int i = 0; i < count; ++i) {
        formals[i] = owner->resolveValue(funStatement->parameter(i + 1), kResolveWrite);
        if (formals[i]) {
            saved[i] = *formals[i];
            *formals[i] = values[i];
        }
    }
    // The locals are kept, since clearing them now would also empty a formal that is one of them.
    call(false, nullptr);
    for (int i = 0; i < count; ++i) {
        if (after)
            after[i] = formals[i] ? *formals[i] : EValue();
        if (formals[i])
            *formals[i] = saved[i];
    }
}

int HoScriptFunction::formalCount() const {
    int count = 0;
    for (int i = 1; funStatement && i <= kFormalCount; ++i) {
        const HoScriptParameter* formal = funStatement->parameter(i);
        // The result is the highest position holding a variable, not how many there are: variables
        // at 1 and 3 give 3.
        if (formal && formal->kind() == vtVariable)
            count = i;
    }
    return count;
}

void HoScriptFunction::callWithArguments(HoScriptContext& caller, HoScriptCommand& statement) {
    if (nativeCallback && !funStatement) {
        call(true, &statement);
        return;
    }
    if (!funStatement)
        return;
    // The arguments are all resolved before the locals are cleared or a formal is written, because
    // in a recursive call they may name those very cells: with formals a and b, passing b and a
    // would otherwise read a value already overwritten.
    EValue arguments[kFormalCount];
    bool given[kFormalCount] = {};
    for (int i = 0; i < kFormalCount; ++i) {
        const HoScriptParameter* argument = statement.parameter(i + 1);
        if (argument && !argument->isNone()) {
            arguments[i].assign(caller.resolveValue(argument, kResolveRead));
            given[i] = true;
        }
    }
    const EValue* bodyValue = funStatement->parameter(kBodyPosition);
    if (HoScriptBlock* body = bodyValue ? bodyValue->asBlock() : nullptr)
        body->clearLocals();
    EValue saved[kFormalCount];
    EValue* formals[kFormalCount] = {};
    for (int i = 0; i < kFormalCount; ++i) {
        const HoScriptParameter* formal = funStatement->parameter(i + 1);
        // An argument that is absent or resolves to nothing leaves its formal alone: the cell is
        // neither written nor restored.
        if (!given[i] || !formal || formal->kind() != vtVariable || arguments[i].isNone())
            continue;
        formals[i] = owner->resolveValue(formal, kResolveWrite);
        if (formals[i]) {
            saved[i] = *formals[i];
            *formals[i] = arguments[i];
        }
    }
    call(false, &statement);
    for (int i = 0; i < kFormalCount; ++i)
        if (formals[i])
            *formals[i] = saved[i];
}
