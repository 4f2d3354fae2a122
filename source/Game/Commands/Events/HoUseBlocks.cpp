// "on_use" and "on_dummy_use": items and tools used on a task's element.
#include "Game/Commands/Events/HoEventBlocks.h"

#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/Events/HoEventCall.h"
#include "Game/Commands/Events/HoEventHost.h"
#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <string>

using namespace HoCommandArguments;

namespace {

// The game scene's function of that name when it has a body; null otherwise.
HoScriptFunction* gameFunction(HoScriptContext& context, const char* name) {
    const char* interned = gameNames().findName(name);
    HoScriptFunction* function = interned ? context.game()->functions().find(interned) : nullptr;
    return function && function->funStatement ? function : nullptr;
}

// The generic answer to a use that does nothing: "on_generic_dummy_use" gets the localization
// key of the scene's own answer for this task when there is one, else "msg_dummy_use".
void dummyUse(HoEventCall& call) {
    HoScriptFunction* answer = gameFunction(call.context, "on_generic_dummy_use");
    if (!answer)
        return;
    const HoScene* named = call.scene->parent ? call.scene->parent : call.scene;
    const HoScriptTask* task = call.task->declared();
    std::string key = std::string(named->localName ? named->localName : "") + "_dummy_use_" + (task->name ? task->name : "");
    if (!call.host || !call.host->hasLocalizedText(key.c_str()))
        key = "msg_dummy_use";
    EValue text;
    text.setText(gameNames().intern(key.c_str()));
    answer->callWith(&text);
}

void hintUse(HoEventCall& call, HoInventoryItem* item, ESceneElement* tool) {
    ESceneElement* element = call.element;
    if (!isShown(element) || element->isNoHint() || !call.task->isTask)
        return;
    if (item) {
        if (call.showHint() > 0 && call.host && call.host->itemHintable(item, call.glitter()))
            call.offerHint(element, item);
    } else if (tool->visible) {
        call.offerHint(call.portalElement() ? element : tool);
    }
}

void declareUse(HoEventCall& call, HoInventoryItem* item) {
    ESceneElement* element = call.element;
    if (!isShown(element))
        return;
    if (item) {
        if (call.host)
            call.host->addItemTarget(item, element);
        return;
    }
    element->usable = true;
    // Once: the list lives until the content set empties it.
    if (call.input && call.input->dropTargets.indexOf(element) < 0)
        call.input->dropTargets.append(element);
}

void runUse(HoEventCall& call, HoInventoryItem* item, ESceneElement* tool) {
    HoSceneInputRecord* input = call.input;
    ESceneElement* element = call.element;
    if (!input)
        return;
    if (element == input->useHoverElement || element == input->useTargetElement)
        setPointerIndex(call.context, call.command, 1, element);
    const bool toolCarried = tool && tool == input->carriedElement;
    const bool usedHere = element == input->useTargetClick;
    if (usedHere && ((item && item == input->usedItem) || toolCarried)) {
        call.interact();
        input->useHandled = true;
        return;
    }
    if (input->heldItem || (element != input->useClickElement && (!usedHere || toolCarried))) {
        // A tool's row leaves the item an item's row of the same element named.
        if (element == input->useHoverElement && item)
            input->useHoverItem = item;
        return;
    }
    dummyUse(call);
    input->useHandled = true;
}

} // namespace

namespace HoEventBlocks {

void cmdOnUse(HoScriptContext& context, HoScriptCommand& command) {
    HoEventCall call(context, command);
    if (!call.task || !call.element)
        return;
    const EValue* used = read(context, command, 0);
    HoInventoryItem* item = used ? used->asInventoryItem() : nullptr;
    ESceneElement* tool = used ? used->asElement() : nullptr;
    if (tool) {
        tool->takeable = true;
        tool->clickable = true;
        tool->useTarget = call.element;
    }
    if (!item && !tool)
        return;
    if (call.declaring())
        declareUse(call, item);
    else if (call.hintSearch())
        hintUse(call, item, tool);
    else
        runUse(call, item, tool);
}

// With "##unique_dummy" set to a number other than 1 the block runs quietly and the game's
// own "on_unique_dummy" answers.
void cmdOnDummyUse(HoScriptContext& context, HoScriptCommand& command) {
    HoEventCall call(context, command);
    if (!call.task || !call.element || call.declaring() || call.hintSearch() || !call.input)
        return;
    if (call.input->heldItem || call.element != call.input->useClickElement)
        return;
    const HoScriptVariable* unique = context.game()->findVariable("##unique_dummy");
    const EValue* setting = unique ? unique->value : nullptr;
    if (!setting || setting->kind() != vtNumber || setting->number() == 1) {
        call.runBlock();
        return;
    }
    const bool wasSuppressed = call.state.msgSuppressed;
    call.state.msgSuppressed = true;
    call.runBlock();
    call.state.msgSuppressed = wasSuppressed;
    if (HoScriptFunction* answer = gameFunction(context, "on_unique_dummy"))
        answer->call(false, nullptr);
}

} // namespace HoEventBlocks
