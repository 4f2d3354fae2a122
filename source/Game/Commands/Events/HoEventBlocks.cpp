#include "Game/Commands/Events/HoEventBlocks.h"

#include "Core/Base/Text/EStartsWith.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/Events/HoEventCall.h"
#include "Game/Commands/Events/HoEventHost.h"
#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <cstring>
#include <memory>

using namespace HoCommandArguments;

namespace {

using Mark = bool ESceneElementFields::*;
using Slot = ESceneElement* HoSceneInputRecord::*;
using Hint = void (*)(HoEventCall&);

// What one block does in each mode: the mark it puts on a shown element (with the pointer
// index from parameter 0 when asked), its hint, and the record slot that sets it off in the
// run pass. Null members: nothing in that mode.
struct EventRow {
    Mark mark;
    bool pointerIndex;
    Hint hint;
    Slot slot;
    bool interaction;
};

void queue(std::vector<std::unique_ptr<HoEventHost::ScenePortal>>& list, ESceneElement* element, HoScene* scene) {
    list.push_back(std::make_unique<HoEventHost::ScenePortal>(HoEventHost::ScenePortal{element, scene}));
}

// An element offered at all: shown and not kept out of hints.
bool hintable(const ESceneElement* element) {
    return isShown(element) && !element->isNoHint();
}

// Mini-game and dialogue entrances ("mg_", "dia_") send the search on into the scene their
// "goto_scene" names rather than hinting at themselves.
void hintLook(HoEventCall& call) {
    ESceneElement* element = call.element;
    if (!hintable(element))
        return;
    const bool entrance = startsWith(element->name, "mg_") || startsWith(element->name, "dia_");
    if (!entrance || call.glitter()) {
        if (call.task->isTask && (call.glitter() || call.showHint() > 0))
            call.offerHint(element);
        return;
    }
    const ENamedValue* property = element->findProperty("goto_scene", false);
    HoScene* target = property ? property->value.asScene() : nullptr;
    if (!target || !call.host)
        return;
    ESceneElement* portal = call.portalElement();
    const bool elsewhere = call.sceneHost && element->scene != call.sceneHost->currentScene();
    queue(call.host->portalQueue, portal && elsewhere ? portal : element, target);
}

// "on_pick" offers even an element marked no-hint.
void hintPick(HoEventCall& call) {
    if (isShown(call.element) && call.taskHints())
        call.offerHint(call.element);
}

void hintClick(HoEventCall& call) {
    if (hintable(call.element) && call.taskHints())
        call.offerHint(call.element);
}

// "##show_hint" 2 hints at the door itself; otherwise the search goes on behind it.
void hintGoto(HoEventCall& call) {
    ESceneElement* element = call.element;
    if (!hintable(element) || call.showHint() <= 0)
        return;
    if (call.showHint() == 2) {
        call.offerHint(element);
        return;
    }
    if (!call.host)
        return;
    ESceneElement* portal = call.portalElement();
    ESceneElement* recorded = portal ? portal : element;
    if (element->zoomScene) {
        queue(call.host->zoomZoneQueue, recorded, element->zoomScene);
        return;
    }
    // A door into a hidden-object search, of a list or of pieces, leads to work as a portal does.
    HoScene* behind = element->portalScene;
    if (!behind && element->hoScene && (element->hoScene->isHo || element->hoScene->isIho))
        behind = element->hoScene;
    if (!behind || call.glitter())
        return;
    for (const auto& searched : call.host->searchedScenes)
        if (searched->scene == behind)
            return;
    queue(call.host->portalQueue, recorded, behind);
}

void declare(HoEventCall& call, Mark mark, bool pointerIndex) {
    if (!isShown(call.element))
        return;
    call.element->*mark = true;
    if (pointerIndex)
        setPointerIndex(call.context, call.command, 0, call.element);
}

// The run pass's part: the record names the element.
bool named(const HoEventCall& call, Slot slot) {
    return call.input && call.input->*slot == call.element;
}

void handle(HoScriptContext& context, HoScriptCommand& command, const EventRow& row) {
    HoEventCall call(context, command);
    if (!call.task || !call.element)
        return;
    if (call.declaring()) {
        if (row.mark)
            declare(call, row.mark, row.pointerIndex);
    } else if (call.hintSearch()) {
        if (row.hint)
            row.hint(call);
    } else if (named(call, row.slot)) {
        row.interaction ? call.interact() : call.runBlock();
    }
}

using F = ESceneElementFields;
using R = HoSceneInputRecord;

} // namespace

namespace HoEventBlocks {

void cmdOnHint(HoScriptContext& context, HoScriptCommand& command) {
    HoEventCall call(context, command);
    if (!call.hintSearch() || !call.task || !call.task->isTask || !call.host)
        return;
    if (call.offerHint(nullptr) == 0)
        call.host->ownHintTasks.append(call.task);
}

void cmdOnLook(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {&F::lookable, true, hintLook, &R::lookClick, true});
}

void cmdOnPick(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {&F::pickable, true, hintPick, &R::pickClick, true});
}

// A way to another place: the block runs, and the task stays enabled.
void cmdOnGoto(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {&F::gotoable, true, hintGoto, &R::gotoClick, false});
}

void cmdOnStartMove(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {nullptr, false, nullptr, &R::startMoveElement, false});
}

void cmdOnMove(HoScriptContext& context, HoScriptCommand& command) {
    HoEventCall call(context, command);
    if (!call.task || !call.element || !call.declaring()) {
        handle(context, command, {nullptr, false, nullptr, &R::moveElement, false});
        return;
    }
    if (!isShown(call.element))
        return;
    ESceneElement* element = call.element;
    element->movable = true;
    const EValue* target = read(context, command, 0);
    element->dropTarget = target ? target->asElement() : nullptr;
    element->dropMode = static_cast<uint8_t>(roundedInt(numberOr(read(context, command, 1), 0)));
    setPointerIndex(context, command, 2, element);
}

void cmdOnEndMove(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {nullptr, false, nullptr, &R::endMoveElement, false});
}

// The record keeps one slot for the movable and rotatable element pressed this tick.
void cmdOnRotate(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {&F::rotatable, false, nullptr, &R::dragPress, true});
}

void cmdOnClick(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {&F::clickable, true, hintClick, &R::clickElement, true});
}

void cmdOnPressed(HoScriptContext& context, HoScriptCommand& command) {
    HoEventCall call(context, command);
    if (!call.task || !call.element || call.declaring() || call.hintSearch() || !call.input)
        return;
    if (call.input->hoverElement != call.element || !call.input->click)
        return;
    call.interact();
    call.input->eventPressElement = call.element;
}

// In the tick of the release, wherever the pointer is then.
void cmdOnReleased(HoScriptContext& context, HoScriptCommand& command) {
    HoEventCall call(context, command);
    if (!call.task || !call.element || call.declaring() || call.hintSearch() || !call.input || !call.host)
        return;
    if (call.input->eventPressElement != call.element || call.host->leftButtonHeld() ||
        !call.host->leftButtonLatched())
        return;
    call.interact();
    call.input->eventPressElement = nullptr;
}

void cmdOnHover(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {nullptr, false, nullptr, &R::hoverEnterElement, false});
}

void cmdOnHovering(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {nullptr, false, nullptr, &R::hoverElement, false});
}

void cmdOnMouseOut(HoScriptContext& context, HoScriptCommand& command) {
    handle(context, command, {nullptr, false, nullptr, &R::mouseOutElement, false});
}

} // namespace HoEventBlocks
