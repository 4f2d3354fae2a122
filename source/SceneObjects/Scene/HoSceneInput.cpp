// A scene's pointer input pass: what lies under the pointer, and what it means.
#include "SceneObjects/Scene/HoScene.h"

#include "Core/Media/HoSound.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/HoSceneCode.h"
#include "Script/Runtime/HoScriptContext.h"

// Runs one scene's share of the tick's pointer handling and answers whether the scene took the
// input. Each pass rebuilds the interaction marks on the scene's elements, looks for a use target
// of whatever the pointer holds or carries, then searches the elements under the pointer and
// writes the findings to the shared HoSceneInputRecord. The order matters: the search reads the
// fresh marks, and a use target already found keeps it from classifying another element. The
// record's per-tick slots must be empty beforehand, because results are read back from them.
// restingHover repeats the search without writing to the record.
bool HoScene::handleInput() {
    HoSceneCode running(this);
    HoSceneInputRecord* input = host_ ? host_->inputRecord() : nullptr;
    if (!input)
        return false;
    markInteractions();
    const bool useTargetFound = findUseTarget();
    // Without a use target the host may drop the carried element; that drop uses up the input, so
    // nothing is picked or classified afterwards.
    if (!useTargetFound && host_->dropCarriedElement(this))
        return true;
    pickElement(useTargetFound);
    finishInputPass();
    if (input->anyTarget())
        return true;
    // A click that found nothing goes to the dummy click function, if it has a statement to run.
    // The pass still answers false.
    if (input->click)
        if (HoScriptFunction* dummy = context_->onDummyClick(); dummy && dummy->funStatement)
            dummy->call(false, nullptr);
    return false;
}

// The reset has to come first: the script run and markUsableElements only add marks, so last
// tick's marks would otherwise stay on.
void HoScene::markInteractions() {
    resetInteractionMarks();
    // The event blocks mark their elements while the declaration flag is set.
    HoScriptState& state = context_->state();
    state.declarationMode = true;
    context_->run();
    state.declarationMode = false;
    markUsableElements();
}

void HoScene::resetInteractionMarks() {
    for (ESceneElement* element : heldPointers(mainGroup.members)) {
        element->lookable = element->pickable = element->usable = false;
        element->movable = element->rotatable = element->clickable = false;
        element->slidable = element->gotoable = false;
        element->pointerIndex = 255;
        const HoSceneElementHoInfo* record = element->hoInfo;
        // These two kinds are clickable without any script mark: text inputs, and hidden objects
        // not yet found whose item the host lists for this scene.
        if (element->isTextInput ||
            (record && !record->found && record->item && host_ && host_->isHoItemListed(this, record->item)))
            element->clickable = true;
    }
}

// Inside an isIho ancestor the work is handed upwards, and the recursion repeats until the
// outermost such scene does the marking. This scene's own members then get no mark from their
// records here.
void HoScene::markUsableElements() {
    for (HoScene* scene = parent; scene; scene = scene->parent)
        if (scene->isIho) {
            scene->markUsableElements();
            return;
        }
    if (!host_)
        return;
    for (ESceneElement* element : heldPointers(mainGroup.members)) {
        const HoSceneElementHoInfo* record = element->hoInfo;
        // A target is usable while the object it takes is not complete.
        const HoSceneElementHoInfo* taken = record && record->source ? record->source->hoInfo : nullptr;
        if (taken && taken->item && !host_->isHoItemComplete(taken->item))
            element->usable = true;
    }
    // The list ends at the first null item. Targets are marked whatever scene they belong to;
    // findUseTarget later filters by scene.
    for (int i = 0; HoInventoryItem* item = host_->inventoryItemAt(i); ++i) {
        if (host_->isItemUsed(item))
            continue;
        if (const EArray<ESceneElementLink, 0>* targets = host_->itemTargets(item))
            for (ESceneElement* target : heldPointers(*targets))
                if (target)
                    target->usable = true;
    }
}

// Answers whether the pointer's load has settled the search, which is not quite the same as having
// found a target. A held item is tested before a carried element, and with an item held the
// carried element is not looked at.
bool HoScene::findUseTarget() {
    HoSceneInputRecord* input = host_ ? host_->inputRecord() : nullptr;
    if (!input)
        return false;
    float x = 0, y = 0;
    host_->pointerPosition(x, y);
    const bool active = host_->activeScene() == this;
    const bool inViewport = host_->pointerInViewport();
    if (input->heldItem) {
        if (!active || !inViewport)
            return false;
        if (const EArray<ESceneElementLink, 0>* targets = host_->itemTargets(input->heldItem)) {
            // The last target hit in the item's order wins.
            for (ESceneElement* target : heldPointers(*targets)) {
                if (!target || target->scene != this || !target->hitTest(x, y))
                    continue;
                input->useTargetElement = target;
                if (input->click) {
                    input->useTargetClick = target;
                    input->usedItem = input->heldItem;
                }
            }
        }
        return input->useTargetElement != nullptr;
    }
    ESceneElement* carried = input->carriedElement;
    if (!carried)
        return false;
    // In a hidden-object scene a carried object with a record fits only its own target, which must
    // be visible and in this scene; the drop list is not consulted.
    if (isHo && carried->hoInfo) {
        ESceneElement* target = carried->hoInfo->target;
        if (!active || !target || target->scene != this || !target->visible || !inViewport || !target->hitTest(x, y))
            return false;
        input->useTargetElement = target;
        if (input->click) {
            input->useTargetClick = target;
            carried->updateTransform();
        }
        return true;
    }
    // True with no target set: for a scene that is not the active one this stops handleInput from
    // dropping the element and pickElement from classifying anything.
    if (!active)
        return true;
    if (!inViewport)
        return false;
    // Here the first hit wins, unlike the held item's targets above, where the last one does.
    for (ESceneElement* target : input->dropTargets) {
        if (!target || !target->hitTest(x, y))
            continue;
        input->useTargetElement = target;
        if (input->click)
            input->useTargetClick = target;
        return true;
    }
    return false;
}

namespace {

// The marks of the simple rows: the slot, its click twin, and whether it hovers.
struct MarkRow {
    bool ESceneElementFields::*mark;
    ESceneElement* HoSceneInputRecord::*slot;
    ESceneElement* HoSceneInputRecord::*clickSlot;
    bool hovers;
};
// Row order is priority, as both loops stop at the first mark set. An element both lookable and
// usable matches the lookable row: lookElement is filled, while useHoverElement and hoverElement
// stay untouched.
constexpr MarkRow kMarkRows[] = {
    {&ESceneElementFields::lookable, &HoSceneInputRecord::lookElement, &HoSceneInputRecord::lookClick, false},
    {&ESceneElementFields::pickable, &HoSceneInputRecord::pickElement, &HoSceneInputRecord::pickClick, false},
    {&ESceneElementFields::usable, &HoSceneInputRecord::useHoverElement, &HoSceneInputRecord::useClickElement, true},
    {&ESceneElementFields::slidable, &HoSceneInputRecord::slideElement, &HoSceneInputRecord::slideClick, false},
    {&ESceneElementFields::gotoable, &HoSceneInputRecord::gotoElement, &HoSceneInputRecord::gotoClick, true},
};

// What the first interaction mark that applies makes of an element under the pointer.
enum class MarkEffect { None, Target, Hover };
// Follows the same order as classify but changes nothing, so the two must be kept in step. An
// inactive clickable element gives Target, which still ends the search in restingHover.
MarkEffect firstMarkEffect(const ESceneElement& element) {
    if (element.clickable)
        return element.isActive() ? MarkEffect::Hover : MarkEffect::Target;
    for (const MarkRow& row : kMarkRows)
        if (element.*row.mark)
            return row.hovers ? MarkEffect::Hover : MarkEffect::Target;
    return element.movable || element.rotatable ? MarkEffect::Hover : MarkEffect::None;
}

// The effect of the first interaction mark that applies; false when the element has none.
bool classify(HoScene& scene, ESceneElement& element, HoSceneInputRecord& input, float x, float y) {
    HoSceneHost* host = scene.host();
    const bool click = input.click;
    if (element.clickable) {
        const bool active = element.isActive();
        if (active)
            input.hoverElement = &element;
        HoSceneElementHoInfo* record = element.hoInfo;
        // The host is used unchecked here, so a scene needs one before classify is called;
        // pickElement returns early without it.
        if (scene.isHo && record && record->item && host->hoItemHasTarget(record->item) &&
            host->isHoItemListed(&scene, record->item))
            input.pickElement = &element;
        if (!click)
            return true;
        if (active)
            input.clickElement = &element;
        if (scene.isHo && record && record->item) {
            element.pickOrTake();
        } else if (element.takeable) {
            // clickElement is set only for an active element, so finishInputPass might see no
            // click target when an inactive one is taken; the miss count is therefore cleared
            // here.
            input.missClickCount = 0;
            element.take();
        }
        return true;
    }
    for (const MarkRow& row : kMarkRows) {
        if (!(element.*row.mark))
            continue;
        input.*row.slot = &element;
        if (row.hovers)
            input.hoverElement = &element;
        if (click)
            input.*row.clickSlot = &element;
        return true;
    }
    if (element.movable || element.rotatable) {
        input.moveElement = &element;
        input.hoverElement = &element;
        if (click) {
            // dragPress lasts for this tick only, while pressedElement survives
            // clearPointerRecords and carries the drag on.
            input.dragPress = &element;
            input.pressedElement = &element;
            input.dragStartX = x;
            input.dragStartY = y;
            // Keeps the grabbed point under the pointer. With the element at x 300 and the pointer
            // at 320 the offset is -20, and pointer plus offset gives 300 again.
            input.dragOffsetX = EValue::readNumber(&element.transform.x) - x;
            input.dragOffsetY = EValue::readNumber(&element.transform.y) - y;
            input.dragStarted = false;
        }
        return true;
    }
    return false;
}

} // namespace

void HoScene::pickElement(bool useTargetFound) {
    HoSceneInputRecord* input = host_ ? host_->inputRecord() : nullptr;
    if (!input || !host_->pointerInViewport())
        return;
    float x = 0, y = 0;
    host_->pointerPosition(x, y);
    // Two searches share the loop, which ends once both are done. If element 0 has a mark but no
    // sound and element 1 has a sound, element 0 is classified and element 1 still gets the hover
    // sound. A use target counts as classified from the start.
    bool hoverFound = false, classified = useTargetFound;
    // By index: taking or picking may run script code.
    for (int i = 0; i < mainGroup.members.count() && !(hoverFound && classified); ++i) {
        ESceneElement* element = mainGroup.members[i].get();
        // An invisible element still takes part while it is proactive.
        if (!(element->visible || element->isProActive()) || !element->hitTest(x, y))
            continue;
        if (!hoverFound && element->hoverSound) {
            element->hoverTargetLevel = 1;
            element->hoverSound->hoverOwner = element;
            hoverFound = true;
        }
        if (!classified)
            classified = classify(*this, *element, *input, x, y);
    }
}

// Gives the element that would react to the pointer, or null when the nearest marked one is a
// plain target. It refreshes the marks itself, so calling it runs the scene's script in
// declaration mode.
ESceneElement* HoScene::restingHover() {
    if (!host_ || !host_->pointerInViewport())
        return nullptr;
    markInteractions();
    float x = 0, y = 0;
    host_->pointerPosition(x, y);
    // The nearest element with a mark decides, as in pickElement.
    for (ESceneElement* element : heldPointers(mainGroup.members)) {
        if (!(element->visible || element->isProActive()) || !element->hitTest(x, y))
            continue;
        const MarkEffect effect = firstMarkEffect(*element);
        if (effect != MarkEffect::None)
            return effect == MarkEffect::Hover ? element : nullptr;
    }
    return nullptr;
}

void HoScene::finishInputPass() {
    HoSceneInputRecord* input = host_ ? host_->inputRecord() : nullptr;
    if (!input)
        return;
    if (input->anyClickTarget()) {
        input->missClickCount = 0;
        input->penaltyCountdown = 0;
    }
    // The slots do not matter here: any click in a scene that is not active counts as outside
    // while something is held or carried.
    if (host_->activeScene() != this && input->click && (input->heldItem || input->carriedElement))
        input->outsideClick = true;
}

void HoScene::callFunction(const char* functionName, ESceneElement* argument) {
    if (!context_ || !functionName)
        return;
    // The function gets one argument in either case; without an element it is an empty value.
    EValue value;
    if (argument)
        value.setElement(argument);
    context_->findOrCreateFunction(functionName)->callWith(&value);
}

void HoScene::callHoFunction(const char* functionName, ESceneElement* element) {
    if (!isHo)
        return;
    // The call passes no arguments, so the script finds the element through this variable, which
    // must be set first.
    findOrCreateVariable("#ho_found_object")->value->setElement(element);
    context_->findOrCreateFunction(functionName)->call(false, nullptr);
}
