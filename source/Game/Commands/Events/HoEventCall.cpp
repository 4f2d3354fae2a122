/*
 * Gathers what an event block needs from the script context once, so that the handlers can test
 * plain pointers for null. The mode queries read the script state live, and the actions pass on to
 * the command, the task or the content set.
 */
#include "Game/Commands/Events/HoEventCall.h"

#include "Game/Commands/Events/HoEventHost.h"
#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"

using namespace HoCommandArguments;

// The initializers build on one another, from state to task to element and from scene to host to
// input, so the fields must stay declared in this order. A null link makes those after it null,
// and the cast of a null host gives null too. With three parameters the block is at position 2.
HoEventCall::HoEventCall(HoScriptContext& context, HoScriptCommand& command)
    : context(context), command(command), state(context.state()), task(state.currentTask),
      element(task ? task->element.get() : nullptr), scene(context.scene()->scriptScene()),
      sceneHost(scene ? scene->host() : nullptr), input(sceneHost ? sceneHost->inputRecord() : nullptr),
      host(dynamic_cast<HoEventHost*>(sceneHost)), blockPosition(command.parameterCount() - 1) {}

bool HoEventCall::declaring() const {
    return state.declarationMode;
}

bool HoEventCall::hintSearch() const {
    return state.hintMode;
}

bool HoEventCall::glitter() const {
    return state.glitterHint;
}

int HoEventCall::showHint() const {
    return roundedInt(numberOr(state.showHintCell, 0));
}

bool HoEventCall::taskHints() const {
    return task && task->isTask && showHint() > 0;
}

void HoEventCall::runBlock() {
    command.runBlockParameter(context, blockPosition, true);
}

void HoEventCall::interact() {
    // The body may change the current task (a nested pass): finish the one that began.
    HoScriptTask* interacting = task;
    interacting->setState(kTaskInteracting);
    runBlock();
    interacting->finishInteraction();
}

int HoEventCall::offerHint(ESceneElement* candidate, HoInventoryItem* item) {
    return host ? host->addHintTarget(candidate, item) : 0;
}

ESceneElement* HoEventCall::portalElement() const {
    return host && host->currentPortal ? host->currentPortal->element : nullptr;
}

bool isShown(const ESceneElement* element) {
    return element->visible || element->isProActive();
}

void setPointerIndex(HoScriptContext& context, const HoScriptCommand& command, int position, ESceneElement* element) {
    const EValue* value = read(context, command, position);
    // A missing value takes the same path as a non-number; -1 wraps to 255 in the unsigned byte.
    const int index = value && value->kind() == vtNumber ? roundedInt(value->number()) : -1;
    element->pointerIndex = static_cast<uint8_t>(index);
}
