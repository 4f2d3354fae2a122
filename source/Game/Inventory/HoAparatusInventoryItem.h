#pragma once

#include "Game/Inventory/HoInventoryItem.h"

class ESceneGroup;

// An item drawn between two decoration groups of the "hud" scene, "inventory_aparatus_back" and
// "inventory_aparatus_front", both centred on the item at their own size (the item's hover zoom
// does not scale them). Without those groups it draws as a plain item.
class HoAparatusInventoryItem : public HoInventoryItem {
public:
    // Hover pointer "hud.inventory.item_aparatus.hover_pointer" when set, else the plain item's.
    HoAparatusInventoryItem(HoContent* content, const char* name);

    void render(float zoomFactor) override;
    // Draws the hud group centred on the item: particles moved there for the moment, images as
    // their own rectangles; nothing for a null group.
    void drawGroupAround(ESceneGroup* group);
};
