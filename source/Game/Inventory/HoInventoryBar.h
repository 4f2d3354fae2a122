#pragma once

#include "Core/Base/Containers/EArray.h"

#include <cstdint>

class HoInventoryItem;

// The inventory bar's state, kept by the content set. Items are borrowed from the content
// set's inventory; the selected item is the input record's held item.
struct HoInventoryBar {
    // The items in the bar, in bar order: an item's slot is its index here.
    EArray<HoInventoryItem*, 0> items;
    int32_t visibleItems = 8;  // slots shown at once
    float scrollPosition = 0;  // animated index of the first visible slot
    int32_t firstVisible = 0;  // the first visible slot the scroll moves to
    int32_t removedSlot = -1;  // the slot of the item removed last; -1 for none
    uint64_t walks = 0;        // the tick's update walks over the items begun; the last one's number
    float scrollStep = 0;      // speed of the scroll under way; 0: the configured speed
    // The item the next scroll step brings into view; null for none.
    HoInventoryItem* revealItem = nullptr;
    // 0 closed, 1 sliding in, 2 open, 3 sliding out.
    int32_t slideState = 0;
    int32_t hideDelay = 0;     // ticks before the open bar slides out
    int32_t keepOpenSteps = 0; // ticks the bar stays open after a picking animation
    int32_t slideOutSteps = 0; // ticks the bar stays open after the pointer was near it
    // The pointer is over an item of the bar this tick, and which one (null for none).
    bool pointerOverItem = false;
    HoInventoryItem* hoveredItem = nullptr;
    // The hovered item when a click would take it (picked, no flight of it under way).
    HoInventoryItem* clickableItem = nullptr;

    bool shown() const { return slideState == 1 || slideState == 2; }
};
