#pragma once

#include "Core/Base/Values/ESceneLink.h"

#include <cstdint>

class HoInventoryItem;

// The handle of an inventory item (see Core/Base/Values/ESceneLink.h). The items of the bar
// belong to the content set and never end before it; an item of a piece-collecting scene lives
// with that scene, whose clear deletes it.
uint32_t inventoryItemLifetimeOf(const HoInventoryItem* item);

// Installs that lifetime as the hook of the item kind of cells (once): a cell naming an item of
// an iho scene reads as nothing after the scene's clear.
void installInventoryValueNames();

using HoInventoryItemLink = ESceneLink<HoInventoryItem, inventoryItemLifetimeOf>;
