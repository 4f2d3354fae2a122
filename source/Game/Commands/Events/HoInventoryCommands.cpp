#include "Game/Commands/Events/HoInventoryCommands.h"

#include "Core/App/HoScreen.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoContentCommands.h"
#include "Game/HiddenObject/HoSceneHOItem.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPickingAnimation.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoScenePools.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <string>

using namespace HoCommandArguments;
using HoContentCommands::contentOf;

namespace {

void hide(HoScriptContext& context, ESceneElement& element) {
    element.visible = false;
    markChanged(context);
}

// The picked element stands in for target in the hidden-object search: it takes target's
// found item, which now lists it in target's place.
void pickInPlaceOf(ESceneElement& element, ESceneElement& target) {
    // An element that was not part of the search has no info yet and gets one from its scene's
    // pool; without a scene there is no pool, and the pick is dropped below.
    if (!element.hoInfo && element.scene) {
        element.hoInfo = element.scene->pools().hoInfos.allocate();
        element.hoInfo->init(&element, float(screenWidth), float(screenHeight));
    }
    if (!element.hoInfo)
        return;
    // The caller has checked target.hoInfo. The item may be null: then no list is changed, but the
    // element is still picked.
    HoSceneHOItem* item = target.hoInfo->item;
    element.hoInfo->item = item;
    if (item)
        for (ESceneElement*& listed : item->elements)
            if (listed == &target)
                listed = &element;
    element.pick();
}

// An item picked with no bar to fly to is credited but never seen: the author is told where.
void reportNoBar(HoScriptContext& context, const HoInventoryItem& item) {
    // The command and both names may be null, and a std::string must not be built from a null
    // pointer, hence the empty fallbacks.
    const HoScriptCommand* at = context.currentCommand;
    HoAuthorReport::report(at && at->sourceName ? at->sourceName : "", at ? at->line : 0,
                           std::string("item ") + (item.name ? item.name : "") +
                               " is picked, but no hud scene has an inventory_background element for the bar");
}

} // namespace

namespace HoInventoryCommands {

void cmdPick(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* first = read(context, command, 0);
    // An item given directly is credited without the event, a flight or a look at the second
    // parameter.
    if (HoInventoryItem* item = first ? first->asInventoryItem() : nullptr) {
        item->pick(1, 0);
        return;
    }
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    EValue argument;
    argument.setElement(element);
    // The event runs before the element is sorted or hidden, so its script still finds the element
    // as it was, and it also hears of picks that are turned down further on.
    context.game()->findOrCreateFunction("e_on_pick")->callWith(&argument);
    HoContent* content = contentOf(context);
    // The second parameter has two roles: a signal for the flights here, or the target element for
    // the hidden-object case at the end.
    const EValue* second = read(context, command, 1);
    HoScriptSignal* signal = second ? second->asSignal() : nullptr;
    if (HoInventoryItem* item = element->inventory.asInventoryItem()) {
        hide(context, *element);
        // A second pick of the same element only hides it: the item was credited once.
        if (!element->picked) {
            // Marked before the flight starts, so a repeated pick cannot start a second one. A
            // missing bar is reported, but the flight is started all the same.
            element->picked = true;
            if (content && !content->interfaceBindings().inventoryBackground())
                reportNoBar(context, *item);
            if (content)
                content->flights().startPickAnimation(HoPickingAnimation::kIntoBar, element, item, signal);
        }
        return;
    }
    if (element->journal) {
        hide(context, *element);
        if (content)
            content->flights().startPickAnimation(HoPickingAnimation::kToJournal, element, nullptr, signal);
        return;
    }
    ESceneElement* target = elementArgument(context, command, 1);
    if (!target || !target->hoInfo)
        return;
    // A search lists and clears only its own scene's elements: another scene's cannot stand in.
    if (target->scene != element->scene) {
        context.reportError(std::string("pick: ") + (element->name ? element->name : "") +
                            " cannot stand in for a hidden object of another scene");
        return;
    }
    pickInPlaceOf(*element, *target);
}

void cmdUse(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* first = read(context, command, 0);
    HoInventoryItem* item = first ? first->asInventoryItem() : nullptr;
    // The item of the current use steps in both when the parameter is missing and when it holds
    // something other than an item.
    if (!item)
        if (HoContent* content = contentOf(context))
            item = content->input().record().usedItem;
    if (!item)
        return;
    const int wanted = roundedInt(numberOr(read(context, command, 1), 1));
    // With 3 held, a wish for 5 uses 3 and a wish for -2 uses 0. The inner max keeps the upper
    // bound from falling below 0, which std::clamp requires.
    item->use(std::clamp(wanted, 0, std::max(item->getCount(), 0)));
}

void cmdUntake(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = contentOf(context);
    if (!content)
        return;
    content->putBackCarriedElement();
    // Read after the carried element has gone back; the two are handled independently. The flight
    // is started while the record still names the held item, and the deselection comes last, with
    // or without a flight.
    if (HoInventoryItem* held = content->input().record().heldItem) {
        if (roundedInt(numberOr(read(context, command, 0), 0)) == 1)
            content->flights().startPickAnimation(HoPickingAnimation::kBackToBar, nullptr, held, nullptr);
        content->input().deselectInventoryItem();
    }
}

void cmdInventoryState(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = contentOf(context);
    const EValue* value = read(context, command, 0);
    // A missing or non-number value is ignored instead of counting as 0, which would close the
    // bar.
    if (!content || !value || value->kind() != vtNumber)
        return;
    // The range test follows the truncation, so 2.9 sets state 2 and 4 is ignored.
    const int state = truncated(value->number());
    if (state >= 0 && state <= 3)
        content->inventory().setSlideState(state);
}

} // namespace HoInventoryCommands
