#include "Game/Commands/Flow/HoFlowCommands.h"

#include "Core/Base/Text/ETextDistance.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Saves/HoScriptReferenceLink.h"

#include <cstdint>
#include <string>

using namespace HoCommandArguments;

namespace {

// The comparison whose left operand is at position first (operator and right follow).
bool comparison(HoScriptContext& context, const HoScriptCommand& command, int first) {
    return compareValues(read(context, command, first), read(context, command, first + 2),
                         read(context, command, first + 1));
}

// if2..if4: count comparisons joined left to right by "&" and "|", with no precedence.
void runConditionChain(HoScriptContext& context, HoScriptCommand& command, int count) {
    bool result = comparison(context, command, 0);
    for (int k = 1; k < count; ++k) {
        const EValue* logicValue = read(context, command, 4 * k - 1);
        const char* logic = logicValue ? logicValue->text() : nullptr;
        if (!logic || !*logic) {
            context.reportError("Missing logic operand");
            return;
        }
        if (logic[0] == '&') {
            bool next = comparison(context, command, 4 * k);
            result = result && next;
        } else if (logic[0] == '|') {
            if (result)
                break;
            result = comparison(context, command, 4 * k);
        } else {
            std::string message = "Unknown logic operand \"" + std::string(logic) + "\"";
            context.reportError(message.substr(0, 99));
        }
    }
    command.runBlockParameter(context, result ? 4 * count - 1 : 4 * count + 1, false);
}

void scheduleDelayedBlock(HoScriptContext& context, HoScriptCommand& command, bool nonBlocking) {
    HoScriptClosure* closure = command.makeClosure(context, 1, nonBlocking);
    if (!closure)
        return;
    context.addDelayedClosure(closure, roundedInt(numberOr(read(context, command, 0), 0) * 100));
    // A clock written with "after" is let go as it schedules itself (HoBlockingChain).
    if (!closure->nonBlocking)
        raiseActivity(context);
}

// A function reference the caller's code holds as a placeholder number since the function's
// scene was torn down: that scene is set up again, which puts the function back into the
// parameter. The parameter read again; null when no record has the number.
const EValue* setUpDetachedReference(HoScriptContext& context, const HoScriptCommand& command, HoScene& caller,
                                     float placeholder) {
    const EArray<HoScriptReferenceLink*, 0>* links = caller.referenceLinks();
    for (int i = 0; i < links->count(); ++i) {
        const HoScriptReferenceLink* link = (*links)[i];
        if (!link || !link->parameter || link->parameter->kind() != vtNumber ||
            link->parameter->number() != placeholder)
            continue;
        HoScene* scene = sceneOf(link->scene);
        if (scene && context.refusesTornDown(*scene, "function", link->functionName, true))
            return nullptr;
        if (scene)
            scene->setupTree();
        return read(context, command, 0);
    }
    return nullptr;
}

// A call of a function no script of its scene defines does nothing: told at the call, once, with
// the nearest name that scene does define.
void reportUndefinedFunction(const HoScriptCommand& command, const HoScriptFunction& function) {
    const HoScriptContext* owner = function.owner;
    if (!function.name || !owner)
        return;
    ENearestName meant(function.name);
    for (const HoScriptFunction* defined : owner->functions())
        if (defined && defined->name && (defined->funStatement || defined->nativeCallback))
            meant.offer(defined->name);
    const char* scene = owner->scene() ? owner->scene()->scriptName() : nullptr;
    HoAuthorReport::report(command.sourceName ? command.sourceName : "", command.line,
                           std::string("function ") + function.name + " is not defined in the scene " +
                               (scene ? scene : "") + meant.suggestion());
}

// A repeated block whose scene was cleared inside it (a clean reload) belongs to the code that
// went: the loop ends there, as the rest of its block does.
bool loopGoesOn(const HoScriptContext& context) {
    return !context.retired();
}

} // namespace

namespace HoFlowCommands {

void cmdDo(HoScriptContext& context, HoScriptCommand& command) {
    command.runBlockParameter(context, 0, true);
}

void cmdIf(HoScriptContext& context, HoScriptCommand& command) {
    command.runBlockParameter(context, comparison(context, command, 0) ? 3 : 5, false);
}

void cmdIf2(HoScriptContext& context, HoScriptCommand& command) {
    runConditionChain(context, command, 2);
}

void cmdIf3(HoScriptContext& context, HoScriptCommand& command) {
    runConditionChain(context, command, 3);
}

void cmdIf4(HoScriptContext& context, HoScriptCommand& command) {
    runConditionChain(context, command, 4);
}

void cmdWhile(HoScriptContext& context, HoScriptCommand& command) {
    while (loopGoesOn(context) && comparison(context, command, 0))
        command.runBlockParameter(context, 3, false);
}

void cmdFor(HoScriptContext& context, HoScriptCommand& command) {
    EValue* variable = write(context, command, 0);
    if (!variable)
        return;
    const EValue saved = *variable;
    // 64 bits, so a step near the int limits cannot wrap into an endless loop.
    const int64_t first = roundedInt(numberOr(read(context, command, 1), 1));
    const int64_t last = roundedInt(numberOr(read(context, command, 2), 0));
    const int64_t step = roundedInt(numberOr(read(context, command, 3), 1));
    if (step > 0) {
        for (int64_t i = first; i <= last && loopGoesOn(context); i += step) {
            variable->setNumber(static_cast<float>(i));
            command.runBlockParameter(context, 4, false);
        }
    } else if (step < 0) {
        for (int64_t i = first; i >= last && loopGoesOn(context); i += step) {
            variable->setNumber(static_cast<float>(i));
            command.runBlockParameter(context, 4, false);
        }
    }
    *variable = saved;
}

void cmdForEach(HoScriptContext& context, HoScriptCommand& command) {
    EValue* variable = write(context, command, 0);
    if (!variable)
        return;
    const EValue* source = read(context, command, 1);
    const EValue saved = *variable;
    // By index, re-reading count and item each pass: the block may change the group or array.
    if (ESceneGroup* group = source ? source->asGroup() : nullptr) {
        for (int i = 0; i < group->members.count() && loopGoesOn(context); ++i) {
            variable->setElement(group->members[i].get());
            command.runBlockParameter(context, 2, false);
        }
    } else if (EValueArray* array = source ? source->asArray() : nullptr) {
        for (int i = 0; i < array->count() && loopGoesOn(context); ++i) {
            variable->assign((*array)[i].get());
            command.runBlockParameter(context, 2, false);
        }
    }
    *variable = saved;
}

void cmdCall(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* target = read(context, command, 0);
    HoScriptFunction* function = target ? target->asFunction() : nullptr;
    HoScene* caller = sceneOf(context.scene());
    const bool lazy = caller && caller->host() && caller->host()->lazyLoading();
    if (!function && lazy && target && target->kind() == vtNumber) {
        target = setUpDetachedReference(context, command, *caller, target->number());
        function = target ? target->asFunction() : nullptr;
    }
    if (!function)
        return;
    if (lazy && function->owner) {
        HoScene* owner = sceneOf(function->owner->scene());
        if (owner && owner != caller && context.refusesTornDown(*owner, "function", function->name))
            return;
        if (owner && owner != caller && owner->lazy && !owner->setUp)
            owner->findRootScene()->setupTree();
    }
    if (function->nativeCallback)
        function->call(false, &command);
    else if (function->funStatement)
        function->callWithArguments(context, command);
    else
        reportUndefinedFunction(command, *function);
}

void cmdExecuteImmediately(HoScriptContext& context, HoScriptCommand& command) {
    context.runBlockAtOnce(command, 0);
}

void cmdAfter(HoScriptContext& context, HoScriptCommand& command) {
    scheduleDelayedBlock(context, command, false);
}

void cmdAfterFx(HoScriptContext& context, HoScriptCommand& command) {
    scheduleDelayedBlock(context, command, true);
}

} // namespace HoFlowCommands
