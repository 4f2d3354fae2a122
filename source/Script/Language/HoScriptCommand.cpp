/*
 * Prepares one script statement to run and gives handlers ways to use its parameters. Binding
 * comes first: bind walks the statement and its nested blocks, turning each raw token into a
 * compiled value in the same cell. After that the helpers resolve a cell through the context and
 * hand back a group, a sound or a closure, or run the block at once. The thread between them is
 * the current block in the script state: it decides where a % name belongs, so code that switches
 * it must put the old one back.
 */
#include "Script/Language/HoScriptCommand.h"

#include "Core/Media/HoSound.h"
#include "Platform/System/KRandom.h"
#include "Script/HoScriptScene.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"

#include <string>

ESceneGroup* HoScriptCommand::groupArgument(HoScriptContext& context) const {
    const EValue* value = context.resolveValue(parameter(0), kResolveRead);
    ESceneGroup* group = value ? value->asGroup() : nullptr;
    if (group)
        context.scene()->touchGroup(group);
    return group;
}

HoSound* HoScriptCommand::soundArgument(HoScriptContext& context, int position) const {
    const EValue* value = context.resolveValue(parameter(position), kResolveRead);
    HoSound* sound = value ? value->asSound() : nullptr;
    if (!sound)
        return nullptr;
    const int variants = sound->variants.count();
    if (variants == 0)
        return sound;
    // One variant could never differ from the last choice: it is always the one.
    int index = 0;
    if (variants > 1) {
        // The factor makes the last variant slightly rarer and, with u below 1, keeps the index in
        // range: for 3 variants it is 2.95, so u = 0.5 gives 1 and u = 0.99 gives 2. A repeat is
        // drawn again, so two variants simply alternate.
        do {
            double u = KRandom::getRandom() / 4294967296.0;
            index = static_cast<int>(u * (variants - 1 + 0.95));
        } while (index == sound->lastVariant);
    }
    sound->lastVariant = index;
    return sound->variants[index];
}

void HoScriptCommand::bind(HoScriptContext& context) {
    HoScriptState& state = context.state();
    const bool declaresFunction = description->kind == kCommandFun;
    for (int position = 0; position < parameterCount(); ++position) {
        HoScriptParameter& parameter = parameters[position];
        const char letter = description->signature[position];
        if (HoScriptBlock* block = parameter.asBlock(); block && (letter == 'b' || letter == 'B')) {
            HoScriptBlock* saved = state.currentBlock;
            if (letter == 'B') {
                state.currentBlock = block;
                // Formals go in before the body is bound, while the body is the current block, so
                // % names inside find the same variables.
                if (declaresFunction)
                    bindFormals(context);
            }
            for (HoScriptCommand* command : block->commands) {
                context.currentCommand = command;
                command->bind(context);
            }
            // The nested binds moved currentCommand; errors in the parameters still to come must
            // point at this statement again.
            context.currentCommand = this;
            state.currentBlock = saved;
        } else if (const char* token = parameter.asToken()) {
            context.compileReference(letter, token, &parameter);
        }
    }
}

void HoScriptCommand::bindFormals(HoScriptContext& context) {
    for (int position = 0; position < parameterCount(); ++position) {
        HoScriptParameter& parameter = parameters[position];
        const char* text = description->signature[position] == 'X' ? parameter.text() : nullptr;
        if (!text)
            continue;
        if (text[0] == '%')
            parameter.set(vtVariable, context.findOrCreateVariable(text));
        else
            context.reportError(std::string("Formal function parameters must start with % - ") + text);
    }
}

void HoScriptCommand::runBlockParameter(HoScriptContext& context, int position, bool clearLocals) {
    const EValue* value = context.resolveValue(parameter(position), kResolveRead);
    HoScriptBlock* block = value ? value->asBlock() : nullptr;
    if (!block)
        return;
    if (letter(position) != 'B') {
        block->execute(context);
        return;
    }
    HoScriptState& state = context.state();
    HoScriptBlock* saved = state.currentBlock;
    state.currentBlock = block;
    if (clearLocals)
        block->clearLocals();
    block->execute(context);
    state.currentBlock = saved;
}

HoScriptClosure* HoScriptCommand::makeClosure(HoScriptContext& context, int position, bool nonBlocking) {
    const EValue* value = context.resolveValue(parameter(position), kResolveRead);
    HoScriptBlock* body = value ? value->asBlock() : nullptr;
    HoScriptState& state = context.state();
    // An empty block inside a task still gets a closure, so a blocking one is entered in the
    // pending list like the others.
    if (!body || (body->commands.isEmpty() && !state.currentTask))
        return nullptr;
    auto* closure = new HoScriptClosure(&context, this, body);
    closure->task = state.currentTask;
    closure->capturedBlock = state.currentBlock;
    closure->nonBlocking = nonBlocking;
    if (HoScriptLocals* locals = closure->capturedBlock ? closure->capturedBlock->locals : nullptr) {
        closure->captured.setGrowStep(locals->count() > 0 ? locals->count() : 1);
        // Values are copied in the order of the locals, with an empty value for a gap, so position
        // n in captured still matches local n.
        for (HoScriptVariable* variable : *locals)
            closure->captured.append(variable && variable->value ? *variable->value : EValue());
    }
    if (closure->task && !nonBlocking)
        closure->task->pendingClosures.append(closure);
    // A task of another scene's code (which called a function of this one) may go with its
    // scene's teardown before the closure runs.
    if (closure->task && closure->task->owner && closure->task->owner != &context)
        closure->task->owner->trackForeignClosure(closure);
    return closure;
}
