// The bar's own input: hovering and taking its items, and its scroll arrows.
#include "Game/Inventory/HoInventory.h"

#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>

using namespace HoSceneValues;

// A non-zero override cell counts as shown even while the bar itself reports hidden, so
// script-driven showing also enables input.
bool HoInventory::barShown() const {
    return bar_.shown() || isNonZero(content_.cells().overrideInventoryAnim());
}

// Without a background element there is nothing to hit, so the answer is false.
bool HoInventory::pointerOnShownBar() const {
    const HoContentInput& input = content_.input();
    ESceneElement* background = content_.interfaceBindings().inventoryBackground();
    return barShown() && background && input.pointerInViewport() && background->hitTest(input.pointerX(), input.pointerY());
}

// Runs hover first, then the click. With the pointer off the bar it returns early, leaving hover
// and held item as they were.
void HoInventory::handleBarInput() {
    HoInventoryBar& bar = bar_;
    HoSceneInputRecord& in = content_.input().record();
    const float pointerX = content_.input().pointerX(), pointerY = content_.input().pointerY();
    if (!pointerOnShownBar())
        return;
    HoInventoryItem* hovered = nullptr;
    for (HoInventoryItem* item : bar.items)
        if (item->x <= pointerX && pointerX < item->x + item->width && item->y <= pointerY &&
            pointerY < item->y + item->height) {
            // A used or fully faded item still ends the search, giving no hover.
            hovered = item->isUsed() || item->edgeAlpha == 0 ? nullptr : item;
            break;
        }
    // An item still in flight can be hovered but not taken.
    HoInventoryItem* clickable = hovered && hovered->isPicked() && hovered->flightsInProgress == 0 ? hovered : nullptr;
    setHover(hovered, clickable, hovered != nullptr);
    if (!in.click)
        return;
    // Clicking an empty place, or the item already held, puts the held item down.
    if (!clickable || clickable == in.heldItem) {
        content_.input().deselectInventoryItem();
        return;
    }
    // The carried element goes back before the item becomes held, and the hook runs once heldItem
    // is set.
    content_.putBackCarriedElement();
    in.heldItem = clickable;
    EValue taken;
    taken.setInventoryItem(clickable);
    callInventoryHook(kHookTakeInventoryItem, &taken);
    // A close-up item opens its scene rather than staying on the pointer.
    if (HoPlusInventoryItem* plus = HoPlusInventoryItem::of(clickable); plus && plus->opensScene())
        plus->openScene();
}

void HoInventory::handleScrollArrows() {
    ESceneElement* clicked = content_.input().record().clickElement;
    if (!clicked)
        return;
    HoInventoryBar& bar = bar_;
    const HoInterfaceBindings& ui = content_.interfaceBindings();
    const bool left = clicked == ui.hudInventoryLeft();
    if (!left && clicked != ui.hudInventoryRight())
        return;
    content_.tooltips().endItemTooltip();
    auto hook = [this](int index) { callInventoryHook(index, nullptr); };
    hook(kHookScrollInventory);
    const int32_t count = bar.items.count();
    if (left) {
        // The begin hook also fires on a click when the bar already stands at 0.
        bar.firstVisible = std::max(bar.firstVisible - 1, 0);
        if (bar.firstVisible == 0)
            hook(kHookScrollInventoryBegin);
        return;
    }
    // With 7 items and 5 visible the last start is 2. With 3 items the bound is -2, lifted to 0,
    // and the end hook stays silent because 0 + 5 is not 3.
    bar.firstVisible = std::max(std::min(bar.firstVisible + 1, count - bar.visibleItems), 0);
    if (bar.firstVisible + bar.visibleItems == count)
        hook(kHookScrollInventoryEnd);
}
