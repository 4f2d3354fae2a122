#pragma once

#include "Core/Base/Values/EValue.h"
#include "Script/Language/HoScriptCommandDescription.h"

class ESceneGroup;
class HoScriptClosure;
class HoScriptContext;
class HoSound;

// A compiled parameter is laid out exactly as a value: the parser stores raw tokens (kind 18),
// texts and blocks; the bind pass compiles the tokens in place.
using HoScriptParameter = EValue;

// One statement: its command row and a run of one parameter cell per signature letter, taken
// from the context's parameter pool in one piece. Pooled by the context.
class HoScriptCommand {
public:
    const HoScriptCommandDescription* description = nullptr;
    HoScriptParameter* parameters = nullptr;
    // Where the statement was written, for what the bind pass tells the author: the interned
    // source name (null for none) and the line (0 when unknown).
    const char* sourceName = nullptr;
    int32_t line = 0;

    // The parameter at a position, or null past the signature. Inline: every handler asks.
    HoScriptParameter* parameter(int position) const {
        return position >= 0 && position < parameterCount() ? &parameters[position] : nullptr;
    }
    // The signature letter at a position, or 0 past the signature.
    char letter(int position) const {
        return position >= 0 && position < parameterCount() ? description->signature[position] : 0;
    }
    int parameterCount() const { return description ? description->signatureLength : 0; }
    const char* name() const { return description ? description->name : ""; }

    // The group in the first parameter (its elements marked touched), or null.
    ESceneGroup* groupArgument(HoScriptContext& context) const;
    // The sound to play for the sound parameter at position: the sound itself, or one of its
    // numbered variants, never the one chosen last time when it has more than one. Null
    // unless the parameter resolves to a sound.
    HoSound* soundArgument(HoScriptContext& context, int position) const;

    // Bind: compiles the raw tokens in place (blocks recursively, "B" blocks as the current
    // block, a "fun" body's formal texts into its local variables).
    void bind(HoScriptContext& context);
    // Runs at once the block at position: a "B" block as the current block (its locals reset
    // first when asked), a "b" block within the current one. Nothing unless it holds a block.
    void runBlockParameter(HoScriptContext& context, int position, bool clearLocals);
    // A new closure of the block at position, capturing the current task and locals; the
    // caller owns it (and puts it into a list). Null without a block, or for an empty block
    // outside any task. A blocking closure of a task is entered in the task's pending list.
    HoScriptClosure* makeClosure(HoScriptContext& context, int position, bool nonBlocking);

private:
    void bindFormals(HoScriptContext& context);
};
