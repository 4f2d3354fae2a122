/*
 * Ties an inventory item's lifetime to its owner for cells and links alike: a piece-collecting
 * item answers with its scene's lifetime, other kinds with forever.
 */
#include "Game/Inventory/HoInventoryItemLink.h"

#include "Core/Base/Values/EValue.h"
#include "Game/HiddenObject/HoSceneIho.h"
#include "Game/Inventory/HoInventoryIhoItem.h"

#include <mutex>

uint32_t inventoryItemLifetimeOf(const HoInventoryItem* item) {
    if (!item || item->kind != HoInventoryItem::kPieces)
        return ELifetimes::kForever;
    // The cast is unchecked, so kPieces must mark HoInventoryIhoItem objects and nothing else.
    const HoSceneIho* owner = static_cast<const HoInventoryIhoItem*>(item)->scene;
    return owner ? owner->lifetime() : ELifetimes::kForever;
}

void installInventoryValueNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        EValueObjectNames item;
        item.lifetime = [](const void* object) {
            return inventoryItemLifetimeOf(static_cast<const HoInventoryItem*>(object));
        };
        EValue::setObjectNames(vtInventoryItem, item);
    });
}
