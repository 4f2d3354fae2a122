// Blocks written for one element that run outside the tick's run pass: the end of a drag, and
// the pointer that a close-up takes away.
#include "SceneObjects/Element/ESceneElement.h"

#include "Core/Base/Names/EWellKnownNames.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptState.h"
#include "Script/Runtime/HoScriptTask.h"

void ESceneElement::fireEndMove() {
    fireOwnBlocks(EName::on_end_move, &HoSceneInputRecord::endMoveElement);
}

void ESceneElement::fireMouseOut() {
    fireOwnBlocks(EName::on_mouse_out, &HoSceneInputRecord::mouseOutElement);
}

void ESceneElement::fireOwnBlocks(const char* blockName, ESceneElement* HoSceneInputRecord::*slot) {
    HoScriptContext* context = scene ? scene->scriptContext() : nullptr;
    if (!context)
        return;
    HoSceneHost* host = scene->host();
    HoSceneInputRecord* input = host ? host->inputRecord() : nullptr;
    // A script statement (open, a save) may fire them while it runs: it goes on afterwards.
    HoScriptCommand* const runningCommand = context->currentCommand;
    HoScriptTask* const runningTask = context->state().currentTask;
    // Runs the element's blocks of that name in body under task.
    auto runFor = [&](HoScriptTask* task, HoScriptBlock* body) {
        context->setCurrentTask(task);
        if (task->element != this)
            return;
        for (int i = 0; i < body->commands.count(); ++i) {
            HoScriptCommand* block = body->commands[i];
            if (block->description->name != blockName || !block->description->handler)
                continue;
            context->currentCommand = block;
            // The tick's own record in that slot comes back afterwards.
            ESceneElement* tickRecord = input ? input->*slot : nullptr;
            if (input)
                input->*slot = this;
            block->description->handler(*context, *block);
            if (input)
                input->*slot = tickRecord;
        }
    };
    // By index: a block's body may declare more.
    const auto& statements = context->topBlock()->commands;
    for (int i = 0; i < statements.count(); ++i) {
        HoScriptCommand* statement = statements[i];
        if (statement->description->kind != kCommandTask)
            continue;
        HoScriptTask* task = statement->parameters[0].asTask();
        HoScriptBlock* body = statement->parameters[2].asBlock();
        if (!task || !body)
            continue;
        task->forEachPart([&](HoScriptTask* part) { runFor(part, body); });
    }
    context->currentCommand = runningCommand;
    context->setCurrentTask(runningTask);
}
