/*
 * Links a board to its scene's script: one part finds the event functions and the verdict cell by
 * name, the other calls one of them with typed arguments and reads the answer. A call turns
 * arguments into values by signature letter, hands over as many as the function declares, writes
 * reference results back and then judges the verdict cell. The board's events share that cell, so
 * it holds only the latest answer.
 */
#include "MiniGames/Match3Engine/EBoardEvents.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/Match3Engine/EFigure.h"
#include "MiniGames/Match3Engine/ETable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <algorithm>
#include <cstring>

namespace NSMatch3 {

namespace {

constexpr int kMaxEventArguments = 8;

HoScriptFunction* eventFunction(HoScriptContext* context, const char* name) {
    return context ? context->findOrCreateFunction(HoEngine::intern(name)) : nullptr;
}

// A null pointer leaves the value as constructed, so the argument keeps its place and later ones
// do not shift.
EValue eventValue(char letter, const EEventArgument& argument) {
    EValue value;
    switch (letter) {
    case 'T':
        if (argument.board)
            value.setFunction(argument.board);
        break;
    case 'F':
        if (argument.figure)
            value.setElement(&argument.figure->element());
        break;
    case 'd':
        value.setNumber(argument.number);
        break;
    case 'A':
        if (argument.list)
            value.setArray(argument.list);
        break;
    default:
        if (argument.cell)
            value = *argument.cell;
        break;
    }
    return value;
}

} // namespace

void EBoardEvents::lookUp(HoScene& scene) {
    HoScriptContext* context = scene.scriptContext();
    onSelect = eventFunction(context, "e_m3_on_select");
    onDiselect = eventFunction(context, "e_m3_on_diselect");
    onDrag = eventFunction(context, "e_m3_on_drag");
    onDrop = eventFunction(context, "e_m3_on_drop");
    onDropToBorder = eventFunction(context, "e_m3_on_drop_to_border");
    onSpawn = eventFunction(context, "e_m3_on_spawn");
    onMix = eventFunction(context, "e_m3_on_mix");
    onMatch = eventFunction(context, "e_m3_on_match");
    onIdleReset = eventFunction(context, "e_m3_on_idle_reset");
    onArrowNeeded = eventFunction(context, "e_m3_on_arrow_needed");
    HoSceneVariable* variable = scene.findOrCreateVariable("#e_m3_return");
    verdict = variable ? variable->value : nullptr;
}

bool raiseEvent(ETable& board, HoScriptFunction* event, const char* signature,
                std::initializer_list<EEventArgument> arguments) {
    EBoardEvents& hooks = board.events;
    // Other events count as activity and restart the idle count; raising one of these two leaves
    // it running.
    if (event != hooks.onIdleReset && event != hooks.onArrowNeeded)
        board.idleCount = 0;
    // Agreement is set before the call; otherwise a refusal left by an earlier event would decide
    // this one too.
    if (hooks.verdict)
        hooks.verdict->setNumber(1);
    EValue values[kMaxEventArguments];
    EValue* references[kMaxEventArguments] = {};
    int count = 0;
    const EEventArgument* argument = arguments.begin();
    // The shortest of signature, arguments and the limit of 8 decides the count: "TF&" with three
    // arguments gives 3.
    for (const char* letter = signature; *letter && argument != arguments.end() && count < kMaxEventArguments;
         ++letter, ++argument, ++count) {
        values[count] = eventValue(*letter, *argument);
        if (*letter == '&')
            references[count] = argument->cell;
    }
    if (event) {
        // Only declared formals take values; what an undeclared reference held stays.
        const int declared = std::min(count, event->formalCount());
        EValue after[kMaxEventArguments];
        event->callWith(values, declared, after);
        for (int i = 0; i < declared; ++i)
            if (references[i])
                *references[i] = after[i];
    }
    // Without a verdict cell the event counts as agreed; a verdict of another kind than number
    // counts as refused.
    return !hooks.verdict || (hooks.verdict->kind() == vtNumber && hooks.verdict->number() != 0);
}

} // namespace NSMatch3
